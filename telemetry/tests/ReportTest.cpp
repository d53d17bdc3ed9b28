#include <gtest/gtest.h>

#include "telemetry/report/ExceptionReport.h"
#include "telemetry/report/LogUpload.h"

namespace telemetry::report {
namespace {

TEST(ExceptionReport, FourBodies) {
  const std::string other = "http://cfg.test/q?a=1,http://dl.test/p.exe";
  EXPECT_EQ(ExceptionReportBody(ExceptionKind::TooManyRedirects, 276, 1, "http://cfg.test/q?a=1", "http://dl.test/p.exe"),
            "pid=276&type=2&exception_code=Url_Too_Many_Redirects&other=" + other);
  EXPECT_EQ(ExceptionReportBody(ExceptionKind::Md5AndSignatureFailed, 5, 2, "http://cfg.test/q?a=1", "http://dl.test/p.exe"),
            "pid=5&type=2&exception_code=MD5_Hash_Check_Fail_Cfg2&other=" + other);
  EXPECT_EQ(ExceptionReportBody(ExceptionKind::Md5Failed, 5, 1, "http://cfg.test/q?a=1", "http://dl.test/p.exe"),
            "pid=5&type=2&exception_code=MD5_Check_Fail_Cfg1&other=" + other);
  EXPECT_EQ(ExceptionReportBody(ExceptionKind::SignatureFailed, 5, 0, "http://cfg.test/q?a=1", "http://dl.test/p.exe"),
            "pid=5&type=2&exception_code=Hash_Check_Fail_Cfg0&other=" + other);
}

TEST(LogUpload, NamesAndFolders) {
  EXPECT_EQ(UploadNameFor("Brindle_Setup_123.log", "20261216081500123"), "Brindle_Setup_20261216081500123.zip");
  EXPECT_EQ(UploadNameFor("setup.log", "20261216081500123"), "");
  EXPECT_EQ(CollectionFolder("/tmp", "https://dl.test/files/Brindle_setup.v2.exe"), "/tmp/Brindle_setup/");
  EXPECT_EQ(CollectionFolder("/tmp", "Brindle.exe"), "/tmp/");  // no "/": the temporary folder itself
  EXPECT_EQ(CollectionFolder("/tmp", "https://dl.test/files/noext"), "/tmp/");
  EXPECT_EQ(LocalTimeStamp().size(), 17u);
}

}  // namespace
}  // namespace telemetry::report
