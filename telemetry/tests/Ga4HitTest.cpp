#include "telemetry/Ga4Hit.h"

#include <gtest/gtest.h>

#include "telemetry/weblog/WebLog.h"

namespace telemetry {
namespace {

TEST(Ga4Hit, TrafficTypeBySiteId) {
  struct Case { int site; const char* type; } cases[] = {
      {54, "CN"}, {93, "CN"}, {290, "CN"}, {354, "CN"}, {2, "PPC"}, {338, "PPC"}, {206, "PPC"}, {1000, "SEO"}, {0, "SEO"}};
  for (const Case& c : cases) EXPECT_EQ(TrafficType(c.site), c.type) << c.site;
}

TEST(Ga4Hit, ChannelVariantsFollowTheLowerCasedUrl) {
  ChannelTable table = ParseChannelTable(" 2 = Search Ads |by; 74=Partner|o ;93=CN Store; bad; x=y; 5=");
  ASSERT_EQ(table.size(), 3u);
  struct Case { int site; const char* url; const char* channel; } cases[] = {
      {2, "https://h/Brindle_BING_1.exe", "Search Ads-Bing"},
      {2, "https://h/brindle_bing.exe", "Search Ads-Bing"},
      {2, "https://h/brindle_yahoo_2.exe", "Search Ads-Yahoo"},
      {2, "https://h/brindlebing.exe", "Search Ads"},
      {2, "https://h/brindle_online.exe", "Search Ads"},   // no online variant for this row
      {74, "https://h/brindle_online.exe", "PartnerOnline"},
      {74, "https://h/brindle_bing_.exe", "Partner"},
      {93, "https://h/brindle_bing_.exe", "CN Store"},
      {1000, "https://h/any.exe", "1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChannelName(table, c.site, c.url), c.channel) << c.site << " " << c.url;
}

TEST(Ga4Hit, HitTextOrderAndDimensions) {
  Ga4Facts facts;
  facts.toolsVersion = "1.0.0.1";
  facts.siteId = 1000;
  facts.product = "Brindle";
  facts.uiCountry = "United States";
  facts.uiLanguage = "English";
  facts.osText = "Debian 64bit";
  const std::string dims = BuildCustomDimensions(facts, {});
  EXPECT_EQ(dims,
            "&ep.cd1=1.0.0.1&ep.cd2=SEO&ep.cd3=1000&ep.cd4=Brindle&ep.cd5=United States&ep.cd6=English"
            "&ep.cd7=Debian 64bit&ep.cd8=1");
  facts.kitFlag = true;
  EXPECT_NE(BuildCustomDimensions(facts, {}).find("&ep.cd8=0"), std::string::npos);
  EXPECT_EQ(BuildHitText("G-ABCDEFGHIJ", "1.0.0.1", "Download", "1.Launch", "", "&ep.cd1=x"),
            "&tid=G-ABCDEFGHIJ&ep.qz_productname=Downloader&ep.qz_productversion=1.0.0.1&ep.qz_category=Download"
            "&ep.qz_action=1.Launch&ep.qz_label=&en=1.Launch&ep.cd1=x");
}

TEST(Ga4Hit, EncodingKeepsTheSafeSetAndWritesLowerCaseHex) {
  using weblog::EncodeHitText;
  EXPECT_EQ(EncodeHitText("a b/c:d"), "a%20b%2fc%3ad");
  EXPECT_EQ(EncodeHitText("!&'()*-.=_~AZaz09"), "!&'()*-.=_~AZaz09");
  EXPECT_EQ(EncodeHitText("\xC3\xA9"), "%c3%a9");  // UTF-8 bytes one by one
  EXPECT_EQ(EncodeHitText("+%?#"), "%2b%25%3f%23");
}

}  // namespace
}  // namespace telemetry
