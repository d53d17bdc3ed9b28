/*
 * Tests LayoutReader, which turns layout markup held in a MemoryResourceProvider into a
 * LayoutDocument of controls, fonts and window properties. Each fixture test adds entries to the
 * in-memory resources, reads one entry through Read and inspects doc_ for lookups by name, the
 * font table, include resolution and the cases that fail. The last test does not use the fixture.
 * It registers the embedded skin archive as the process-wide resources, reads entries from it, and
 * clears that provider at the end.
 */
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/TabLayout.h"

namespace ui {
namespace {

class LayoutReaderTest : public ::testing::Test {
 protected:
  // A new reader is built over resources_ on each call, but every read writes into the same doc_.
  bool Read(const std::string& entry) { return LayoutReader(resources_).Read(entry, &doc_); }
  MemoryResourceProvider resources_;
  LayoutDocument doc_;
};

TEST_F(LayoutReaderTest, UnknownElementsAndAttributesAreSkippedNotFatal) {
  resources_.Add("w.xml", R"(<Window size="300,200" frobnicate="1">
      <Font name="Tahoma" size="12"/>
      <VerticalLayout bogus="x" height="notanumber">
        <Widget name="w"/>
        <Button name="ok" text="OK" width="80" wobble="3"/>
      </VerticalLayout>
    </Window>)");
  // An unknown element (Widget), unknown attributes and a height that is not a number must not
  // make the whole read fail.
  ASSERT_TRUE(Read("w.xml"));
  EXPECT_TRUE(doc_.isWindow);
  EXPECT_EQ(doc_.window.size, (Size{300, 200}));
  // The name on a skipped element registers no control.
  EXPECT_EQ(doc_.Find("w"), nullptr);
  auto* ok = dynamic_cast<Button*>(doc_.Find("ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetText(), "OK");
  EXPECT_EQ(ok->FixedWidth(), 80);
  EXPECT_EQ(doc_.root->FixedHeight(), 0);  // the malformed value was skipped
}

TEST_F(LayoutReaderTest, FontsAreNumberedByPosition) {
  resources_.Add("w.xml", R"(<Window>
      <Font name="Tahoma" size="14"/>
      <Font name="Tahoma" size="13" italic="true"/>
      <Font id="7" name="Times New Roman" size="10"/>
      <Font id="3" name="Microsoft YaHei" size="20" bold="true" underline="true"/>
      <VerticalLayout/>
    </Window>)");
  ASSERT_TRUE(Read("w.xml"));
  // Four Font elements give four entries, indexed 0 to 3 in the order they appear.
  ASSERT_EQ(doc_.fonts.Count(), 4);
  EXPECT_EQ(doc_.fonts.Get(1).sizePx, 13);
  EXPECT_TRUE(doc_.fonts.Get(1).italic);
  EXPECT_EQ(doc_.fonts.Get(2).face, "Times New Roman");  // its id says 7: position wins
  EXPECT_TRUE(doc_.fonts.Get(3).bold && doc_.fonts.Get(3).underline);
  EXPECT_EQ(doc_.fonts.Get(4).face, "Tahoma");  // past the table: the default font
}

TEST_F(LayoutReaderTest, IncludesResolveTolerantlyAndStopAtTheDepthLimit) {
  resources_.Add("w.xml", R"(<Window><Include source="Scroll.XML"/><VerticalLayout>
      <Include source="Parts\Page.xml"/><Include source="missing.xml"/><Include source="loop.xml"/>
    </VerticalLayout></Window>)");
  resources_.Add("scroll.xml",
                 R"(<ScrollbarConfig><Image name="scrollbar.bmp"/><Default name="VScrollBar" value="a=&quot;b&quot;"/></ScrollbarConfig>)");
  resources_.Add("parts/page.xml", R"(<HorizontalLayout name="page"><Label name="inside" text="x"/></HorizontalLayout>)");
  resources_.Add("loop.xml", R"(<VerticalLayout name="loop"><Include source="loop.xml"/><Include source="loop.xml"/></VerticalLayout>)");
  // The entry is asked for as W.xml and the includes as Scroll.XML and Parts\Page.xml, while the
  // stored names are lower case with forward slashes. Lookups must ignore case and accept either
  // slash, and the absent missing.xml must not fail the read.
  ASSERT_TRUE(Read("W.xml"));
  // The XML parser unescapes &quot;, so the stored default holds plain quotes.
  EXPECT_EQ(doc_.window.defaults["VScrollBar"], "a=\"b\"");
  Control* inside = doc_.Find("inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->Parent()->Name(), "page");
  // The included page takes the place of its Include, as a direct child of the root layout.
  EXPECT_EQ(inside->Parent()->Parent(), doc_.root.get());
  // The self-including file was followed to the nesting limit only.
  int depth = 0;
  // Walks down first children from the loop container, one level for each expansion of loop.xml,
  // so the count bounds how deep includes went.
  for (Control* c = doc_.Find("loop"); c && c->AsContainer() && c->AsContainer()->Count() > 0;
       c = c->AsContainer()->ChildAt(0))
    ++depth;
  EXPECT_LE(depth, LayoutReader::kMaxIncludeDepth);
}

TEST_F(LayoutReaderTest, MalformedOrEmptyFilesFail) {
  resources_.Add("broken.xml", "<Window><VerticalLayout></Window>");
  resources_.Add("empty.xml", "<Window size=\"10,10\"><Font name=\"a\" size=\"3\"/></Window>");
  resources_.Add("text.xml", "not xml at all");
  // A tag mismatch, a window with no layout element, text that is not XML and an entry missing
  // from the resources all make Read return false.
  for (const char* entry : {"broken.xml", "empty.xml", "text.xml", "absent.xml"}) EXPECT_FALSE(Read(entry)) << entry;
}

TEST_F(LayoutReaderTest, ControlValuesAndTypedLookups) {
  // The bytes ahead of the markup must not stop parsing.
  resources_.Add("f.xml", "\xEF\xBB\xBF" R"(<VerticalLayout>
      <TabLayout name="tabs" selectedid="1"><VerticalLayout name="p0"/><VerticalLayout name="p1"/></TabLayout>
      <Progress name="bar" min="0" max="100" value="140" foreimage="file=&apos;skin\progress.png&apos; source=&apos;1,1,149,6&apos;"/>
      <CheckBox name="box" selected="true"/>
      <Combo name="combo"><ListLabelElement text=" A"/><ListLabelElement text=" B" selected="true"/>
        <ListLabelElement text=" C" visible="false"/></Combo>
    </VerticalLayout>)");
  ASSERT_TRUE(Read("f.xml"));
  EXPECT_FALSE(doc_.isWindow);
  auto* tabs = dynamic_cast<TabLayout*>(doc_.Find("tabs"));
  ASSERT_NE(tabs, nullptr);
  // selectedid picks the page by position, and the page not chosen is hidden.
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_FALSE(doc_.Find("p0")->IsVisible());
  EXPECT_TRUE(doc_.Find("p1")->IsVisible());
  auto* bar = dynamic_cast<Progress*>(doc_.Find("bar"));
  ASSERT_NE(bar, nullptr);
  // A value of 140 is above max 100 and reads back as 100.
  EXPECT_EQ(bar->GetValue(), 100);
  EXPECT_TRUE(dynamic_cast<CheckBox*>(doc_.Find("box"))->IsSelected());
  auto* combo = dynamic_cast<Combo*>(doc_.Find("combo"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), 3);
  // The item marked selected sets both the selection and the combo's text, and the invisible item
  // still counts toward the three.
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_FALSE(combo->GetItemAt(2)->IsVisible());
  EXPECT_EQ(combo->GetText(), " B");
  // A typed search for the wrong kind finds nothing.
  EXPECT_EQ(doc_.Find<Combo>("bar"), nullptr);
  EXPECT_EQ(doc_.Find<Progress>("bar"), bar);
}

TEST(ResourceArchiveTest, RegisteredArchiveServesEntriesAndBadBytesRegisterNothing) {
  std::string_view embedded = resources::SkinArchive::EmbeddedBytes();
  ASSERT_FALSE(embedded.empty());
  // Bytes that are not a ZIP register nothing, so Resources() below serves the archive registered
  // next.
  EXPECT_FALSE(RegisterResourceArchive("not a zip", 9));
  ASSERT_TRUE(RegisterResourceArchive(embedded.data(), embedded.size()));
  tinyxml2::XMLDocument config;
  ASSERT_TRUE(ReadMarkupEntry(Resources(), "configure\\configure.xml", &config));
  const tinyxml2::XMLElement* first = config.RootElement()->FirstChildElement()->FirstChildElement();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->FirstAttribute()->Value(), "Downloader_id");
  std::string png;
  EXPECT_TRUE(Resources().Read("skin\\btn_Start_now.png", &png));
  // Entry names match whatever their case and slash direction.
  EXPECT_TRUE(Resources().Read("SKIN/COMBO_OVER.PNG", &png));
  // A PNG entry is not markup, so ReadMarkupEntry fails on it.
  EXPECT_FALSE(ReadMarkupEntry(Resources(), "skin/btn_start_now.png", &config));
  // Clears the process-wide provider so that later tests do not inherit it.
  SetResources(nullptr);
}

}  // namespace
}  // namespace ui
