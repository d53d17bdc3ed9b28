/*
 * Checks how startup facts are read from the entries of the Product_config layout inside the skin
 * configuration XML, both from the embedded archive and from hand-built documents. Document wraps
 * entries in the two nested VerticalLayout elements the reader expects, and Label builds one
 * entry. The tests cover which download URL is chosen, how keys and values are taken from entries,
 * and what an unreadable document yields.
 */
#include "config/StartupFacts.h"

#include <gtest/gtest.h>

#include "resources/SkinArchive.h"

namespace config {
namespace {

std::string Document(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VerticalLayout><VerticalLayout name=\"Product_config\">" +
         entries + "</VerticalLayout></VerticalLayout>";
}

std::string Label(const std::string& key, const std::string& text) {
  return "<Label name=\"" + key + "\" text=\"" + text + "\" />";
}

// These are the values of the configuration shipped in the embedded skin archive.
TEST(StartupFacts, ShippedConfigurationInTheEmbeddedArchive) {
  StartupFacts facts = ReadStartupFacts(resources::SkinArchive::Embedded());
  EXPECT_EQ(facts.downloaderIdText, "683");
  EXPECT_EQ(facts.downloaderId, 683);
  EXPECT_EQ(facts.siteId, 622);
  EXPECT_EQ(facts.softwareName, "Brindle");
  EXPECT_EQ(facts.mainPid, 10819);
  EXPECT_EQ(facts.support32System, "0");
  EXPECT_EQ(facts.chosenDownloadUrl, "https://downloads.example.com/brindle/BrindleSetup.exe");
}

// Download_url and Extra_download_url are tried in the order they appear. Empty values and the
// hosts cdn.example.com and dl.example.com are passed over, and in the sixth case neither URL is
// chosen. The host check is case-sensitive, so CDN.example.com is accepted.
TEST(StartupFacts, ChosenDownloadUrlIsTheFirstUsableInFileOrder) {
  struct Case {
    std::string entries;
    std::string chosen;
  } cases[] = {
      {Label("Download_url", "https://cdn.example.com/a.exe") + Label("Extra_download_url", "https://h.example.com/b.exe"),
       "https://h.example.com/b.exe"},
      {Label("Download_url", "https://dl.example.com/a.exe") + Label("Extra_download_url", "https://h.example.com/b.exe"),
       "https://h.example.com/b.exe"},
      {Label("Download_url", "") + Label("Extra_download_url", "https://h.example.com/b.exe"),
       "https://h.example.com/b.exe"},
      {Label("Extra_download_url", "https://h.example.com/b.exe") + Label("Download_url", "https://h.example.com/a.exe"),
       "https://h.example.com/b.exe"},
      {Label("Download_url", "https://h.example.com/a.exe") + Label("Extra_download_url", "https://h.example.com/b.exe"),
       "https://h.example.com/a.exe"},
      {Label("Download_url", "https://cdn.example.com/a") + Label("Extra_download_url", "https://x.dl.example.com/b"), ""},
      {Label("Download_url", "https://CDN.example.com/a.exe"), "https://CDN.example.com/a.exe"},  // case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    EXPECT_EQ(ParseStartupFacts(Document(c.entries)).chosenDownloadUrl, c.chosen);
  }
}

// The first attribute of an entry is the key and the second is the value, whatever they are named,
// and a third attribute is ignored. The numeric ID keeps its raw text while its number comes from
// the leading digits, so " 42abc" gives 42. A missing value is empty and a non-numeric one is 0.
TEST(StartupFacts, EntriesAreReadByAttributePositionNotName) {
  StartupFacts facts = ParseStartupFacts(Document(
      "<!-- a comment is not an entry -->"
      "<Label text=\"Site_id\" name=\"93\" />"  // key first, whatever the attribute is called
      "<Option a=\"Downloader_id\" b=\" 42abc\" c=\"7\" />"
      "<Label name=\"Software_name\" />"          // no second attribute: empty text
      "<Label name=\"MainPid\" text=\"many\" />"  // not numeric: 0
      "<Label name=\"Support32System\" text=\"1\" />"));
  EXPECT_EQ(facts.siteId, 93);
  EXPECT_EQ(facts.downloaderIdText, " 42abc");
  EXPECT_EQ(facts.downloaderId, 42);
  EXPECT_EQ(facts.softwareName, "");
  EXPECT_EQ(facts.mainPid, 0);
  EXPECT_EQ(facts.support32System, "1");
}

// Empty text, non-XML, and documents lacking the inner Product_config layout all give default
// facts, and a null archive does too.
TEST(StartupFacts, UnreadableConfigurationGivesEmptyFacts) {
  for (const std::string& xml : {std::string(""), std::string("<VerticalLayout>"), std::string("<VerticalLayout/>"),
                                 std::string("<VerticalLayout><VerticalLayout/></VerticalLayout>"),
                                 std::string("not xml at all")}) {
    SCOPED_TRACE(xml);
    StartupFacts facts = ParseStartupFacts(xml);
    EXPECT_EQ(facts.downloaderIdText, "");
    EXPECT_EQ(facts.downloaderId, 0);
    EXPECT_EQ(facts.chosenDownloadUrl, "");
  }
  EXPECT_EQ(ReadStartupFacts(nullptr).downloaderIdText, "");
}

}  // namespace
}  // namespace config
