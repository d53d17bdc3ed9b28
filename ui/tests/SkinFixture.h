// Tests that build windows from the embedded skin archive on a headless host with a test clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/Window.h"

namespace ui {

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
    ASSERT_NE(archive, nullptr);
    SetResources(std::make_shared<ArchiveResourceProvider>(*archive));
    SetCurrentHost(&host_);
  }
  void TearDown() override { SetCurrentHost(nullptr); }

  // The rectangle of a named control after layout (fails the test when absent).
  Rect RectOf(Window& window, const std::string& name) {
    window.Render();
    Control* c = window.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->GetRect() : Rect{};
  }

  HeadlessHost host_;
};

}  // namespace ui
