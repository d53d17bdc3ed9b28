// Tests of the installer's windows: the embedded skin archive with a sandbox folder laid
// over it (a test's own language files and images shadow the archive's entries of the same
// name), a headless host on the test clock and a main-window stand-in to own boxes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/SkinArchive.h"
#include "testsupport/Sandbox.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/Window.h"

namespace wnd::testing {

// Reads an entry from the folder when it is there, else from the archive.
class OverlayResources : public ui::ResourceProvider {
 public:
  OverlayResources(const std::string& folder, const resources::SkinArchive& archive)
      : top_(folder), bottom_(archive) {}
  bool Read(const std::string& entryName, std::string* bytes) const override {
    return top_.Read(entryName, bytes) || bottom_.Read(entryName, bytes);
  }

 private:
  ui::FolderResourceProvider top_;
  ui::ArchiveResourceProvider bottom_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skinDir_ = testsupport::MakeTempDir("skin");
    UseSkinOverlay();
    ui::SetCurrentHost(&host_);
  }
  void TearDown() override {
    host_.SetIdleHook(nullptr);
    ui::SetCurrentHost(nullptr);
    testsupport::RemoveSettingsFile();
  }

  // Puts `content` at `entry` of the overlay folder and re-reads the folder.
  void AddSkinFile(const std::string& entry, const std::string& content) {
    std::string path = skinDir_ + "/" + entry;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteFile(path, content);
    UseSkinOverlay();
  }

  // A language file in the skin's format, from ("page/key", text) pairs.
  static std::string LanguageFile(const std::vector<std::pair<std::string, std::string>>& pageKeyTexts) {
    std::string install, message;
    for (const auto& [pageKey, text] : pageKeyTexts) {
      std::string page = pageKey.substr(0, pageKey.find('/'));
      std::string key = pageKey.substr(pageKey.find('/') + 1);
      std::string line = "      <Label name=\"" + key + "\" text=\"" + text + "\"/>\n";
      (page == "message_page" ? message : install) += line;
    }
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VerticalLayout>\n  <VerticalLayout "
           "name=\"language_test\">\n    <VerticalLayout name=\"install_page\">\n" +
           install + "    </VerticalLayout>\n    <VerticalLayout name=\"message_page\">\n" + message +
           "    </VerticalLayout>\n  </VerticalLayout>\n</VerticalLayout>\n";
  }

  void UseSkinOverlay() {
    const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
    ASSERT_NE(archive, nullptr);
    ui::SetResources(std::make_shared<OverlayResources>(skinDir_, *archive));
  }

  ui::HeadlessHost host_;
  std::string skinDir_;
};

}  // namespace wnd::testing
