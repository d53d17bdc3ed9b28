#include "config/StartupFacts.h"

#include <tinyxml2.h>

#include "config/TextRules.h"
#include "config/UrlRules.h"
#include "resources/SkinArchive.h"

namespace config {

namespace {
constexpr const char* kConfigureEntry = "configure\\configure.xml";

const char* AttributeValue(const tinyxml2::XMLElement* element, int position) {
  const tinyxml2::XMLAttribute* attribute = element->FirstAttribute();
  for (int i = 0; attribute && i < position; ++i) attribute = attribute->Next();
  return attribute ? attribute->Value() : "";
}
}  // namespace

StartupFacts ParseStartupFacts(const std::string& xml) {
  StartupFacts facts;
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return facts;
  const tinyxml2::XMLElement* root = document.RootElement();
  const tinyxml2::XMLElement* group = root ? root->FirstChildElement() : nullptr;
  if (!group) return facts;
  for (const auto* entry = group->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
    const std::string key = AttributeValue(entry, 0);
    const std::string text = ValidUtf8(AttributeValue(entry, 1));
    if (key == "Downloader_id") {
      facts.downloaderIdText = text;
      facts.downloaderId = LeadingInt(text);
    } else if (key == "Site_id") {
      facts.siteId = LeadingInt(text);
    } else if (key == "Software_name") {
      facts.softwareName = text;
    } else if (key == "MainPid") {
      facts.mainPid = LeadingInt(text);
    } else if (key == "Support32System") {
      facts.support32System = text;
    } else if (key == "Download_url" || key == "Extra_download_url") {
      if (facts.chosenDownloadUrl.empty() && IsUsableDownloadUrl(text)) facts.chosenDownloadUrl = text;
    }
  }
  return facts;
}

StartupFacts ReadStartupFacts(const resources::SkinArchive* archive) {
  if (!archive) return {};
  auto xml = archive->Read(kConfigureEntry);
  return xml ? ParseStartupFacts(*xml) : StartupFacts{};
}

}  // namespace config
