// The product configuration read through the window toolkit's tree of the main window, which
// includes configure/configure.xml as hidden labels.
#include <gtest/gtest.h>

#include "config/Configure.h"
#include "config/LabelTree.h"
#include "resources/SkinArchive.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/LayoutReader.h"

namespace config {
namespace {

TEST(WindowLabels, MainWindowTreeCarriesTheShippedConfiguration) {
  ASSERT_TRUE(resources::SkinArchive::Embedded());
  ui::ArchiveResourceProvider resources(*resources::SkinArchive::Embedded());
  ui::LayoutDocument window;
  ASSERT_TRUE(ui::LayoutReader(resources).Read("InstallMainWnd.xml", &window));

  ControlLabels labels([&](const std::string& name) { return window.Find(name); });
  EXPECT_EQ(labels.FindLabelText("no_such_label"), std::nullopt);
  CConfigure configure(0, 0, 0);
  configure.loadFromLabels(labels, true);
  EXPECT_EQ(configure.Downloader_id, 683);
  EXPECT_EQ(configure.Site_id, 622);
  EXPECT_EQ(configure.Language_id, 1033);
  EXPECT_EQ(configure.Software_name, "Brindle");
  EXPECT_EQ(configure.Process_name, "Brindle.exe");
  EXPECT_EQ(configure.InstallTimeout, 600);
  EXPECT_EQ(configure.candidateUrls.size(), 2u);
}

}  // namespace
}  // namespace config
