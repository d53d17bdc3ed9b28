#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "core/testing/LogCapture.h"
#include "platform/Platform.h"
#include "telemetry/report/ExceptionReport.h"
#include "telemetry/report/LogUpload.h"
#include "telemetry/tests/TelemetryServer.h"

namespace fs = std::filesystem;

namespace telemetry::report {
namespace {

using testing::TelemetryServer;

// Entry name -> content of a ZIP held in memory.
std::map<std::string, std::string> Unzip(const std::string& bytes) {
  std::map<std::string, std::string> out;
  zip_error_t error;
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, i, 0, &st);
    std::string content(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    zip_fread(file, content.data(), st.size);
    zip_fclose(file);
    out[st.name] = content;
  }
  zip_close(archive);
  return out;
}

std::vector<std::string> Zips(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".zip") out.push_back(e.path().string());
  return out;
}

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.started);
    folder = platform::Platform::Current().TempFolder() + "/Brindle_setup";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  TelemetryServer s;
  std::string folder;
  const std::string url = "https://dl.test/files/Brindle_setup.exe";
};

TEST_F(UploadTest, UploadsTheZippedLogAndCleansUpOnSuccess) {
  testsupport::WriteFile(folder + "/Brindle_setup_20261216081500123.log", "line 1\nline 2\n");
  EXPECT_EQ(CollectAndUploadLogs("Brindle_setup_20261216081500123.log", "close04", "", url), 0);
  auto uploads = s.upload.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].fileName.rfind("Brindle_setup_", 0), 0u);
  EXPECT_EQ(uploads[0].fileName.size(), std::string("Brindle_setup_").size() + 17 + 4);
  EXPECT_EQ(uploads[0].productId, "RUDezoduda2900");
  EXPECT_EQ(uploads[0].version, "1.0.0.1");
  EXPECT_EQ(uploads[0].catalogue, "close04");
  EXPECT_EQ(Unzip(uploads[0].content),
            (std::map<std::string, std::string>{{"Brindle_setup_20261216081500123.log", "line 1\nline 2\n"}}));
  auto request = s.server.RequestsTo("/v1/productLogUpload").at(0);
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_TRUE(Zips(folder).empty());
  EXPECT_FALSE(fs::exists(folder + "/Brindle_setup_20261216081500123.log_copy.log"));
  EXPECT_TRUE(fs::exists(folder + "/Brindle_setup_20261216081500123.log"));
}

TEST_F(UploadTest, NameWithoutUnderscoreAndEmptyLabel) {
  testsupport::WriteFile(folder + "/setup.log", "x");
  EXPECT_EQ(CollectAndUploadLogs("setup.log", "", "", url), 0);
  auto uploads = s.upload.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].fileName.rfind("NoName_", 0), 0u);
  EXPECT_EQ(uploads[0].fileName.substr(uploads[0].fileName.size() - 4), ".zip");
  EXPECT_EQ(uploads[0].catalogue, "default");
}

TEST_F(UploadTest, AnyAnswerButOkKeepsTheArchiveAndTheCopy) {
  testsupport::WriteFile(folder + "/Brindle_setup_1.log", "x");
  s.upload.SetStatus(201);
  EXPECT_EQ(CollectAndUploadLogs("Brindle_setup_1.log", "close01", "", url), 0);
  EXPECT_EQ(s.Count("/v1/productLogUpload"), 1u);
  EXPECT_EQ(Zips(folder).size(), 1u);
  EXPECT_TRUE(fs::exists(folder + "/Brindle_setup_1.log_copy.log"));
}

TEST_F(UploadTest, MissingLogStillUploadsAnEmptyArchive) {
  EXPECT_EQ(CollectAndUploadLogs("Brindle_setup_2.log", "close01", "", url), 0);
  auto uploads = s.upload.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_TRUE(Unzip(uploads[0].content).empty());
  EXPECT_EQ(uploads[0].content.substr(0, 4), std::string("PK\x05\x06", 4));
}

TEST_F(UploadTest, UploadResultCodes) {
  const std::string archive = folder + "/a.zip";
  testsupport::WriteFile(archive, "PK");
  EXPECT_EQ(UploadLogArchive("a.zi", "n.zip", "p", "v", "c"), -1);
  EXPECT_EQ(UploadLogArchive(archive, "n.zip", "p", "v", ""), 0);
  EXPECT_EQ(s.server.RequestsTo("/v1/productLogUpload").at(0).Note("catalogue"), "<none>");
  s.upload.SetStatus(500, 1);
  EXPECT_EQ(UploadLogArchive(archive, "n.zip", "p", "v", "c"), -3);
  s.upload.SetDelayMs(3000);  // longer than the upload may take
  testsupport::WriteSettingsFile("[Telemetry]\nLogUploadUrl=" + s.server.BaseUrl() + "\nLogUploadTimeoutMs=300\n");
  EXPECT_EQ(UploadLogArchive(archive, "n.zip", "p", "v", "c"), -3);
}

TEST_F(UploadTest, ExceptionReportIsPostedAsFormAndLogged) {
  core::testing::LogCapture capture;
  const std::string body = ExceptionReportBody(ExceptionKind::Md5Failed, 276, 1, "http://cfg.test/q", url);
  EXPECT_EQ(SendExceptionReport(ExceptionKind::Md5Failed, ExceptionReportUrl("cfg.test"), body), 0);
  auto posts = s.server.RequestsTo("/api/exception/send");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, body);
  EXPECT_TRUE(capture.contains(" Send error report2, response is {\"code\":0}, return 0"));
  SendExceptionReport(ExceptionKind::TooManyRedirects, ExceptionReportUrl("cfg.test"), "pid=1");
  EXPECT_EQ(capture.startingWith(" Send error report1, response is ").size(), 1u);
}

TEST(ExceptionReportUrl, TestEnvironmentUsesTheConfigurationHost) {
  testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n");
  EXPECT_EQ(ExceptionReportUrl("cfg.example.test"), "https://cfg.example.test/api/exception/send");
  testsupport::WriteSettingsFile("[Telemetry]\nAlertServiceUrl=https://alert.example.test\n");
  EXPECT_EQ(ExceptionReportUrl("cfg.example.test"), "https://alert.example.test/api/exception/send");
  testsupport::RemoveSettingsFile();
}

}  // namespace
}  // namespace telemetry::report
