// Tests of the languages on the headless host against the skin built into the program.
// Entries put with Put() lie over the skin's own (a language file of the test's making).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "resources/SkinArchive.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/FontFamilies.h"
#include "ui/toolkit/ResourceProvider.h"

namespace language {

class OverlayResources : public ui::ResourceProvider {
 public:
  explicit OverlayResources(const resources::SkinArchive& archive) : skin_(archive) {}
  bool Read(const std::string& entryName, std::string* bytes) const override {
    auto it = over_.find(ui::NormalizeEntryName(entryName));
    if (it == over_.end()) return skin_.Read(entryName, bytes);
    *bytes = it->second;
    return true;
  }
  void Put(const std::string& entryName, std::string bytes) { over_[ui::NormalizeEntryName(entryName)] = std::move(bytes); }

 private:
  ui::ArchiveResourceProvider skin_;
  std::map<std::string, std::string> over_;
};

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
    ASSERT_NE(archive, nullptr);
    resources_ = std::make_shared<OverlayResources>(*archive);
    ui::SetResources(resources_);
    ui::SetCurrentHost(&host_);
  }
  void TearDown() override {
    ui::SetTextLanguage("");
    ui::SetCurrentHost(nullptr);
    ui::SetResources(nullptr);
  }

  // A language file with an install page and a message page of the given Label elements.
  static std::string LanguageFile(const std::string& installLabels, const std::string& messageLabels = "") {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><VerticalLayout><VerticalLayout name=\"x\">"
           "<VerticalLayout name=\"install_page\">" + installLabels +
           "</VerticalLayout><VerticalLayout name=\"message_page\">" + messageLabels +
           "</VerticalLayout></VerticalLayout></VerticalLayout>";
  }

  std::shared_ptr<OverlayResources> resources_;
  ui::HeadlessHost host_;
};

}  // namespace language
