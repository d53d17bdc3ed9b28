#include "config/Configure.h"

#include <gtest/gtest.h>

#include <map>

#include "config/XmlLabelTree.h"
#include "core/ProgramLog.h"
#include "core/testing/LogCapture.h"
#include "core/testing/RecordingReporter.h"
#include "log/Log.h"
#include "resources/SkinArchive.h"
#include "testsupport/Sandbox.h"
#include "util/Strings.h"

namespace config {
namespace {

using Strings = std::vector<std::string>;

class MapLabels : public LabelTree {
 public:
  explicit MapLabels(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}
  std::optional<std::string> FindLabelText(const std::string& name) const override {
    auto found = texts_.find(name);
    return found == texts_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }

 private:
  std::map<std::string, std::string> texts_;
};

std::string Answer(const std::string& children) { return "<Downloader>" + children + "</Downloader>"; }

std::string Element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

// A configuration loaded from the shipped labels with the complete flag off, as the window
// makes it before any answer arrives.
void LoadShippedLabels(CConfigure& configure, bool complete) {
  auto labels = XmlLabelTree::FromArchive(resources::SkinArchive::Embedded());
  ASSERT_TRUE(labels);
  configure.loadFromLabels(*labels, complete);
}

TEST(Configure, ConstructedWithItsIdsAndNothingElse) {
  CConfigure configure(683, 1033, 622);
  EXPECT_EQ(configure.Downloader_id, 683);
  EXPECT_EQ(configure.Language_id, 1033);
  EXPECT_EQ(configure.Site_id, 622);
  EXPECT_EQ(configure.loadState, 1);
  EXPECT_EQ(configure.loadSource, 0);
  EXPECT_EQ(configure.InstallTimeout, 240);
  EXPECT_EQ(configure.parseDownloadInfoXml(), 0);  // no answer yet
}

TEST(Configure, CompleteLabelLoadTakesTheShippedFile) {
  CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, true);
  EXPECT_EQ(configure.loadState, 2);
  EXPECT_EQ(configure.loadSource, 2);
  EXPECT_EQ(configure.Downloader_id, 683);
  EXPECT_EQ(configure.Software_id, 0);
  EXPECT_EQ(configure.Site_id, 622);
  EXPECT_EQ(configure.Language_id, 1033);
  EXPECT_EQ(configure.Software_name, "Brindle");
  EXPECT_EQ(configure.Software_version, "1.0.0.0");
  EXPECT_EQ(configure.Process_name, "Brindle.exe");
  EXPECT_EQ(configure.InstallTimeout, 600);
  EXPECT_EQ(configure.Filesize, 0);
  EXPECT_EQ(configure.Downloader_config, 0);
  EXPECT_EQ(configure.candidateUrls, (Strings{"https://downloads.example.com/brindle/BrindleSetup.exe",
                                              "https://downloads.example.com/brindle/BrindleSetup.exe"}));
}

TEST(Configure, LabelLoadWithoutTheCompleteFlagIsNotALoad) {
  CConfigure configure(0, 0, 0);
  configure.setAnswerXml(Answer(Element("Download_url", "https://a.example.com/a.exe")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  ASSERT_EQ(configure.candidateUrls.size(), 1u);

  auto labels = XmlLabelTree::FromArchive(resources::SkinArchive::Embedded());
  configure.loadFromLabels(*labels, false);
  EXPECT_EQ(configure.loadState, 1);
  EXPECT_EQ(configure.loadSource, 0);
  EXPECT_EQ(configure.Downloader_id, 683);  // the ids for the request are there
  EXPECT_EQ(configure.candidateUrls, Strings{});
}

TEST(Configure, LabelIntegers) {
  struct Case {
    std::string installTimeout, filesize, siteId;
    int timeout;
    int64_t size;
    int site;
  } cases[] = {
      {"0", "", "93", 242, 0, 93},
      {"", "5368709120", "abc", 242, 5368709120, 0},
      {"600", "12MB", " 7", 600, 12, 7},
      {"fast", "-1", "99999999999", 242, -1, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installTimeout + "|" + c.filesize + "|" + c.siteId);
    CConfigure configure(1, 2, 3);
    configure.Downloader_config = 5;
    configure.loadFromLabels(MapLabels({{"InstallTimeout", c.installTimeout}, {"Filesize", c.filesize},
                                        {"Site_id", c.siteId}}),
                             true);
    EXPECT_EQ(configure.InstallTimeout, c.timeout);
    EXPECT_EQ(configure.Filesize, c.size);
    EXPECT_EQ(configure.Site_id, c.site);
    EXPECT_EQ(configure.Downloader_id, 0);  // missing label reads as empty
    EXPECT_EQ(configure.Downloader_config, 0);
  }
}

TEST(Configure, CandidateUrls) {
  struct Case {
    std::string download, extra;
    Strings candidates;
  } cases[] = {
      {"https://h.example.com/a.exe", "https://h.example.com/b.exe", {"https://h.example.com/a.exe", "https://h.example.com/b.exe"}},
      {"https://dl.example.com/a.exe", "https://h.example.com/b.exe", {"https://h.example.com/b.exe"}},
      {"https://h.example.com/a.exe", "https://cdn.example.com/b.exe", {"https://h.example.com/a.exe"}},
      {"", "https://h.example.com/b.zip", {"https://h.example.com/b.zip"}},
      {"https://xdl.example.com/a", "https://cdn.example.com/b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.download + " | " + c.extra);
    CConfigure fromLabels(0, 0, 0);
    fromLabels.loadFromLabels(MapLabels({{"Download_url", c.download}, {"Extra_download_url", c.extra}}), true);
    EXPECT_EQ(fromLabels.candidateUrls, c.candidates);

    CConfigure fromAnswer(0, 0, 0);
    fromAnswer.setAnswerXml(Answer(Element("Download_url", c.download) + Element("Extra_download_url", c.extra)));
    ASSERT_EQ(fromAnswer.parseDownloadInfoXml(), 1);
    EXPECT_EQ(fromAnswer.candidateUrls, c.candidates);
  }
}

TEST(Configure, EachSuccessfulParseAppendsItsCandidates) {
  // Candidates come from the fields after the parse, so an answer without URLs leaves the
  // embedded ones in play: here they are CDN URLs and none qualifies.
  CConfigure configure(0, 0, 0);
  configure.loadFromLabels(MapLabels({{"Download_url", "https://dl.example.com/a.exe"},
                                      {"Extra_download_url", "https://cdn.example.com/a.exe"}}),
                           false);
  configure.setAnswerXml(Answer(Element("Software_name", "Brindle")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.candidateUrls, Strings{});

  configure.setAnswerXml(Answer(Element("Download_url", "https://a.example.com/1.exe") +
                                Element("Extra_download_url", "https://b.example.com/2.exe")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.candidateUrls, (Strings{"https://a.example.com/1.exe", "https://b.example.com/2.exe",
                                              "https://a.example.com/1.exe", "https://b.example.com/2.exe"}));

  // An answer without URLs after shipped labels keeps the shipped URLs as candidates.
  CConfigure shipped(0, 0, 0);
  LoadShippedLabels(shipped, false);
  shipped.setAnswerXml(Answer(Element("Md5", "m")));
  ASSERT_EQ(shipped.parseDownloadInfoXml(), 1);
  EXPECT_EQ(shipped.candidateUrls.size(), 2u);
}

TEST(Configure, AnswerFillsFieldsByElementName) {
  core::testing::RecordingReporter reporter;
  CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, false);
  configure.setAnswerXml(
      "<?xml version=\"1.0\"?>\n<Downloader>"
      "<Downloader_id>684</Downloader_id><Software_id>10</Software_id><Site_id>93</Site_id>"
      "<Language_id>2052</Language_id><InstallTimeout>5</InstallTimeout>"
      "<Downloader_type>9</Downloader_type><Unknown>x</Unknown>"
      "<Software_name>Brindle \xE7\x8C\xAB</Software_name><Software_version>2.1.0.7</Software_version>"
      "<Process_name>Brindle.exe\r\n</Process_name><Licensefile_url>https://h.example.com/l.html</Licensefile_url>"
      "<Install_url>https://h.example.com/i</Install_url><Banner_url/>"
      "<Download_url>https://h.example.com/Brindle_2.1.0.7.exe\r\n</Download_url>"
      "<Extra_download_url>\nhttps://cdn.example.com/b.exe</Extra_download_url>"
      "<Md5>0123456789abcdef0123456789abcdef</Md5><Md5_extra>fedcba9876543210fedcba9876543210</Md5_extra>"
      "<Filesize>5368709121</Filesize><Cnet_download_url>https://c.example.com/x</Cnet_download_url>"
      "<Downloader_config>2</Downloader_config>"
      "</Downloader>");
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.loadState, 2);
  EXPECT_EQ(configure.loadSource, 1);
  EXPECT_EQ(configure.Downloader_id, 684);
  EXPECT_EQ(configure.Software_id, 10);
  EXPECT_EQ(configure.Site_id, 93);
  EXPECT_EQ(configure.Language_id, 1033);      // never from an answer
  EXPECT_EQ(configure.InstallTimeout, 600);    // never from an answer
  EXPECT_EQ(configure.Software_name, "Brindle \xE7\x8C\xAB");
  EXPECT_EQ(configure.Software_version, "2.1.0.7");
  EXPECT_EQ(configure.Process_name, "Brindle.exe");
  EXPECT_EQ(configure.Licensefile_url, "https://h.example.com/l.html");
  EXPECT_EQ(configure.Install_url, "https://h.example.com/i");
  EXPECT_EQ(configure.Banner_url, "");
  EXPECT_EQ(configure.Download_url, "https://h.example.com/Brindle_2.1.0.7.exe");
  EXPECT_EQ(configure.Extra_download_url, "https://cdn.example.com/b.exe");
  EXPECT_EQ(configure.Md5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(configure.Md5_extra, "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(configure.Filesize, 5368709121);
  EXPECT_EQ(configure.Cnet_download_url, "https://c.example.com/x");
  EXPECT_EQ(configure.Downloader_config, 2);
  EXPECT_EQ(reporter.downloaderConfig, 2);
  EXPECT_EQ(configure.candidateUrls, Strings{"https://h.example.com/Brindle_2.1.0.7.exe"});
}

TEST(Configure, NonNumericIntegerElementsLeaveTheFieldAlone) {
  for (const std::string text : {"", "12a", "0x10", "99999999999", "1.5", "ten"}) {
    SCOPED_TRACE(text);
    CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, true);
    configure.Filesize = 77;
    configure.setAnswerXml(Answer(Element("Downloader_id", text) + Element("Site_id", text) +
                                  Element("Software_id", text) + Element("Downloader_config", text) +
                                  Element("Filesize", text == "99999999999" ? "99999999999999999999" : text)));
    ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
    EXPECT_EQ(configure.Downloader_id, 683);
    EXPECT_EQ(configure.Site_id, 622);
    EXPECT_EQ(configure.Software_id, 0);
    EXPECT_EQ(configure.Downloader_config, 0);
    EXPECT_EQ(configure.Filesize, 77);
  }
  CConfigure padded(0, 0, 0);
  padded.setAnswerXml(Answer(Element("Site_id", "\n  93\n")));
  ASSERT_EQ(padded.parseDownloadInfoXml(), 1);
  EXPECT_EQ(padded.Site_id, 93);
}

TEST(Configure, MalformedAnswerLeavesFieldsAndMarksNotLoaded) {
  for (const std::string& xml : {std::string("<Downloader><Md5>x</Downloader>"), std::string("<?xml version=\"1.0\"?>"),
                                 std::string("garbage"), std::string("<Downloader><Md5>x</Md5>")}) {
    SCOPED_TRACE(xml);
    CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, true);
    configure.setAnswerXml(xml);
    EXPECT_EQ(configure.parseDownloadInfoXml(), 0);
    EXPECT_EQ(configure.loadState, 1);
    EXPECT_EQ(configure.loadSource, 2);
    EXPECT_EQ(configure.Md5, "");
    EXPECT_EQ(configure.candidateUrls.size(), 2u);
  }
}

TEST(Configure, SoftwareNameLongerThanAWindowsFileNameIsRefused) {
  const std::string cat = "\xF0\x9F\x90\x88";  // U+1F408: two UTF-16 units
  std::string cats129, cats130;
  for (int i = 0; i < 129; ++i) cats129 += cat;
  cats130 = cats129 + cat;
  struct Case {
    std::string name;
    bool taken;
  } cases[] = {
      {std::string(259, 'n'), true},
      {std::string(260, 'n'), false},
      {cats129 + "a", true},  // 259 units in 130 characters
      {cats130, false},       // 260 units
  };
  for (const auto& c : cases) {
    core::testing::LogCapture log;
    CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, false);
    configure.setAnswerXml(Answer(Element("Software_name", c.name) + Element("Software_version", "2.0")));
    ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
    EXPECT_EQ(configure.Software_name, c.taken ? c.name : "Brindle");
    EXPECT_EQ(configure.Software_version, "2.0");
    EXPECT_EQ(log.startingWith(" Software_name of the answer refused").size(), c.taken ? 0u : 1u);
  }
}

TEST(Configure, ServerTextIsKeptAsValidUtf8Text) {
  CConfigure configure(0, 0, 0);
  configure.setAnswerXml(Answer(Element("Software_version", "1.0\xFF\xFE") +
                                Element("Download_url", "https://h.example.com/a.exe; rm -rf ~") +
                                Element("Md5", "&lt;x&gt;")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.Software_version, "1.0\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(configure.Download_url, "https://h.example.com/a.exe; rm -rf ~");
  EXPECT_EQ(configure.Md5, "<x>");
}

TEST(Configure, RenamedKeysOfProcessNameAndLicenceUrl) {
  testsupport::WriteSettingsFile("[Configuration]\nProcessNameKey=Pn\nLicenseFileKey=Lf\n");
  CConfigure configure(0, 0, 0);
  configure.loadFromLabels(MapLabels({{"Pn", "a.exe"}, {"Lf", "https://h.example.com/l"}, {"Process_name", "b.exe"}}), true);
  EXPECT_EQ(configure.Process_name, "a.exe");
  EXPECT_EQ(configure.Licensefile_url, "https://h.example.com/l");
  configure.setAnswerXml(Answer(Element("Process_name", "c.exe") + Element("Pn", "d.exe") + Element("Lf", "")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.Process_name, "d.exe");
  EXPECT_EQ(configure.Licensefile_url, "");
  testsupport::RemoveSettingsFile();
}

TEST(Configure, ResetEmptiesTheLoadedPartOnly) {
  CConfigure configure(0, 0, 0);
  LoadShippedLabels(configure, true);
  configure.Md5 = "m";
  configure.Md5_extra = "e";
  configure.Downloader_config = 2;
  configure.reset();
  EXPECT_EQ(configure.loadState, 1);
  EXPECT_EQ(configure.loadSource, 0);
  EXPECT_EQ(configure.Software_name, "");
  EXPECT_EQ(configure.Process_name, "");
  EXPECT_EQ(configure.Download_url, "");
  EXPECT_EQ(configure.Md5, "");
  EXPECT_EQ(configure.candidateUrls, Strings{});
  // Untouched by a reset:
  EXPECT_EQ(configure.Extra_download_url, "https://downloads.example.com/brindle/BrindleSetup.exe");
  EXPECT_EQ(configure.Md5_extra, "e");
  EXPECT_EQ(configure.Downloader_config, 2);
  EXPECT_EQ(configure.Downloader_id, 683);
  EXPECT_EQ(configure.InstallTimeout, 600);
}

TEST(Configure, DumpLines) {
  struct Case {
    int source;
    const char* first;
  } cases[] = {{2, " Configure Load From File! "}, {1, " Configure Load From XML! "}, {0, " Configure Load From Nothing! "}};
  for (const auto& c : cases) {
    CConfigure configure(683, 1033, 93);
    configure.loadSource = c.source;
    configure.Filesize = 5368709121;
    configure.Software_id = 10;
    configure.Downloader_config = 2;
    configure.Software_name = "Brindle";
    configure.Software_version = "2.0";
    configure.Download_url = "https://h.example.com/a.exe";
    configure.Md5 = "m";
    configure.Process_name = "Brindle.exe";
    configure.Install_url = "i";
    configure.Banner_url = "b";
    configure.Licensefile_url = "l";
    configure.Extra_download_url = "e";
    configure.Cnet_download_url = "c";
    configure.Md5_extra = "x";
    core::testing::LogCapture log;
    EXPECT_EQ(configure.printContent(), 1);
    EXPECT_EQ(log.lines(), (Strings{c.first,
                                    " [File ContentLength]: 5368709121",
                                    " [Downloader Id]: 683",
                                    " [SoftWare Id]: 10",
                                    " [Site Id]: 93",
                                    " [Language Id]: 1033",
                                    " [Software Name]: Brindle",
                                    " [Software Version]: 2.0",
                                    " [Remote Path]: https://h.example.com/a.exe",
                                    " [MD5 String]: m",
                                    " [Process Name]: Brindle.exe",
                                    " [Install Url]: i",
                                    " [Banner Url]: b",
                                    " [Licensefile Url]: l",
                                    " [Extra Download Url]: e",
                                    " [Cnet Download Url]: c",
                                    " [MD5 Extra String]: x",
                                    " [Downloader config]: 2"}));
  }
}

TEST(Configure, ServerTextWithALineBreakStaysOneLineInTheLog) {
  // The answer's version and URL reach the uploaded log through the dump.
  CConfigure configure(683, 1033, 93);
  configure.setAnswerXml(
      Answer(Element("Software_version", "2.0\n2026-01-01 00:00:00,000--[Thread](1)  UrlUsed: forged") +
             Element("Download_url", "https://user:secret@h.example.com/a.exe")));
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  const std::string file = testsupport::MakeTempDir("log") + "/Brindle_setup_1.log";
  ASSERT_TRUE(core::ConfigureProgramLog(file));
  configure.printContent();
  el::Loggers::getLogger("default")->flush();
  logging::ConfigureConsoleLog();
  const std::string text = testsupport::ReadFile(file);
  size_t lines = 0, versionLines = 0;
  for (const std::string& line : util::Split(text, '\n')) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_NE(line.find("--[Thread]("), std::string::npos) << "every line is a line of ours: " << line;
    if (line.find("[Software Version]") != std::string::npos) ++versionLines;
  }
  EXPECT_EQ(lines, 18u);
  EXPECT_EQ(versionLines, 1u);
  EXPECT_NE(text.find(" [Software Version]: 2.0\\n2026-01-01"), std::string::npos) << text;
  EXPECT_NE(text.find(" [Remote Path]: https://***@h.example.com/a.exe"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace config
