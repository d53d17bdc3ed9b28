/*
 * Checks how FormDownloadInfoRequest builds the download-information URL and tag from site,
 * environment and Windows age, when it refuses an over-long URL, and how CutDownloaderElement
 * takes the first Downloader element out of a response body. The tests that build URLs write a
 * settings file first, because the server hosts are read from it, and remove it at the end.
 */
#include "config/DownloadInfoRequest.h"

#include <gtest/gtest.h>

#include "testsupport/Sandbox.h"

namespace config {
namespace {

TEST(DownloadInfoRequest, UrlBySiteEnvironmentAndWindowsVersion) {
  // Two distinct hosts let each case show whether the global or the China host was chosen.
  testsupport::WriteSettingsFile("[Configuration]\nServerHost=g.example.com\nServerHostChina=c.example.com\n");
  struct Case {
    int siteId;
    bool testEnv, olderWindows;
    const char* url;
    // The tag is the label the request carries: cn or com for the chosen host, or test in the test
    // environment.
    const char* tag;
  } cases[] = {
      {93, false, false, "https://c.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=93", "cn"},
      {92, false, false, "https://g.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=92", "com"},
      {54, false, true, "https://c.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=54&package_type=5", "cn"},
      {622, false, true, "https://g.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=622&package_type=5", "com"},
      {93, true, false, "http://g.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=93", "test"},
      {-1, false, false, "https://g.example.com/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=-1", "com"},
  };
  // In the test environment the global host is used over plain http even for the China site 93.
  // The older-Windows flag adds package_type=5, and a negative site id falls back to the global
  // host.
  for (const auto& c : cases) {
    DownloadInfoRequest request = FormDownloadInfoRequest(1033, 683, c.siteId, c.testEnv, c.olderWindows);
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.tag, c.tag);
  }
  // The IDs inside and just outside the China set pin its edges, such as 53 and 54, or 118 and
  // 119.
  for (int site : {54, 93, 118, 127, 133, 290}) EXPECT_TRUE(IsChinaSite(site)) << site;
  for (int site : {0, 53, 92, 119, 622}) EXPECT_FALSE(IsChinaSite(site)) << site;
  testsupport::RemoveSettingsFile();
}

TEST(DownloadInfoRequest, UrlLongerThan511CharactersIsNotFormed) {
  // The URL without its host.
  const std::string fixed = "https:///queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=92";
  // The fixed part is 65 characters, so the hosts are 446 and 447 characters long. This gives URLs
  // of exactly 511 and 512 characters.
  for (size_t hostLength : {511 - fixed.size(), 512 - fixed.size()}) {
    testsupport::WriteSettingsFile("[Configuration]\nServerHost=" + std::string(hostLength, 'h') + "\n");
    DownloadInfoRequest request = FormDownloadInfoRequest(1033, 683, 92, false, false);
    // A 511-character URL is kept whole, while a 512-character one comes back empty. The tag is
    // set in both cases.
    EXPECT_EQ(request.url.size(), hostLength + fixed.size() == 511 ? 511u : 0u);
    EXPECT_EQ(request.tag, "com");
  }
  testsupport::RemoveSettingsFile();
}

// Only an exact opening tag without attributes counts, and a stray closing tag before it is
// skipped. A missing closing tag yields nothing, and an embedded NUL survives because the body is
// a sized string.
TEST(DownloadInfoRequest, CutsTheFirstDownloaderElement) {
  struct Case {
    std::string body;
    bool found;
    std::string element;
  } cases[] = {
      {"<Downloader><Md5>a</Md5></Downloader>", true, "<Downloader><Md5>a</Md5></Downloader>"},
      {"<html>hello <Downloader>x</Downloader> bye</html>\n", true, "<Downloader>x</Downloader>"},
      {"<Downloader></Downloader><Downloader>2</Downloader>", true, "<Downloader></Downloader>"},
      {"</Downloader><Downloader>a</Downloader>", true, "<Downloader>a</Downloader>"},
      {"<Downloader><Md5>a</Md5>", false, ""},
      {"<Downloader id=\"1\">a</Downloader>", false, ""},
      {"", false, ""},
      {std::string("<Downloader>\0</Downloader>", 26), true, std::string("<Downloader>\0</Downloader>", 26)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Seeding the output shows that a failed cut leaves the caller's string untouched.
    std::string element = "previous";
    EXPECT_EQ(CutDownloaderElement(c.body, &element), c.found);
    EXPECT_EQ(element, c.found ? c.element : "previous");
  }
}

}  // namespace
}  // namespace config
