#include "config/XmlLabelTree.h"

#include <tinyxml2.h>

#include "resources/SkinArchive.h"

namespace config {

namespace {
void Collect(const tinyxml2::XMLElement* element, std::map<std::string, std::string>* texts) {
  for (; element; element = element->NextSiblingElement()) {
    if (const char* name = element->Attribute("name")) {
      const char* text = element->Attribute("text");
      texts->emplace(name, text ? text : "");
    }
    Collect(element->FirstChildElement(), texts);
  }
}
}  // namespace

std::unique_ptr<XmlLabelTree> XmlLabelTree::FromXml(const std::string& xml) {
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return nullptr;
  auto tree = std::make_unique<XmlLabelTree>();
  Collect(document.RootElement(), &tree->texts_);
  return tree;
}

std::unique_ptr<XmlLabelTree> XmlLabelTree::FromArchive(const resources::SkinArchive* archive) {
  auto xml = archive ? archive->Read("configure\\configure.xml") : std::nullopt;
  return xml ? FromXml(*xml) : nullptr;
}

std::optional<std::string> XmlLabelTree::FindLabelText(const std::string& name) const {
  auto found = texts_.find(name);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

}  // namespace config
