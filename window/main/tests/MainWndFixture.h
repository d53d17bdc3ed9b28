// The real main window on a headless host with a test clock, built from the embedded skin.
// The configuration server is a closed loopback port unless a test serves one.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/testing/LogCapture.h"
#include "ui/host/HeadlessHost.h"
#include "window/main/InstallUIMainWnd.h"

namespace window::testing {

class MainWndFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the settings file: `switches` are the lines of [Settings]; `extra` lines follow
  // the [Configuration] that points the configuration server at `configHost`.
  void WriteSettings(const std::string& configHost = "127.0.0.1:9", const std::string& extra = "",
                     const std::string& switches = "TestEnv=1\n");
  // The embedded configure/configure.xml with these label texts changed (before Open).
  void UseLabels(const std::map<std::string, std::string>& texts);
  // Creates and initialises the window (the download-information thread has ended when this
  // returns, so the configuration is settled).
  void Open(InstallUIMainWnd::Options options = {});

  int Height() const { return wnd_->ClientSize().height; }
  int MainPage() const;
  int SubPage() const;
  int PanelPage() const;
  bool Shown(const std::string& name) const;
  std::string Text(const std::string& name) const;
  bool Click(const std::string& name) { return host_.Click(*wnd_, name); }
  // Clicks the link region of a mark-up text control.
  bool ClickLink(const std::string& name);

  core::testing::LogCapture log_;
  ui::HeadlessHost host_;
  std::unique_ptr<InstallUIMainWnd> wnd_;
};

}  // namespace window::testing
