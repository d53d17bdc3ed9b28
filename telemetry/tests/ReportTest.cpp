#include <gtest/gtest.h>

#include <map>

#include "util/Strings.h"

#include "telemetry/report/ExceptionReport.h"
#include "telemetry/report/LogUpload.h"

namespace telemetry::report {
namespace {

// The body as the alert service reads it: fields split at "&", names and values decoded.
std::map<std::string, std::string> ParseForm(const std::string& body, size_t* fields) {
  auto decode = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::map<std::string, std::string> form;
  *fields = 0;
  for (const std::string& field : util::Split(body, '&')) {
    ++*fields;
    const size_t equals = field.find('=');
    form[decode(field.substr(0, equals))] = equals == std::string::npos ? "" : decode(field.substr(equals + 1));
  }
  return form;
}

TEST(ExceptionReport, BodiesParseBackToTheirFieldsWithCredentialsMasked) {
  const std::string request = "http://cfg.test/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=93";
  // A URL may hold "&", "=", "," and "%", and user information.
  const std::string package = "https://user:secret@dl.test/p.exe?v=2&exception_code=forged&other=x%41,y";
  const std::string other = request + ",https://***@dl.test/p.exe?v=2&exception_code=forged&other=x%41,y";
  struct Case {
    ExceptionKind kind;
    int number;
    const char* code;
  };
  const Case cases[] = {
      {ExceptionKind::TooManyRedirects, 1, "Url_Too_Many_Redirects"},
      {ExceptionKind::Md5AndSignatureFailed, 2, "MD5_Hash_Check_Fail_Cfg2"},
      {ExceptionKind::Md5Failed, 1, "MD5_Check_Fail_Cfg1"},
      {ExceptionKind::SignatureFailed, 0, "Hash_Check_Fail_Cfg0"},
      {ExceptionKind::SetupFailed, 4, "Setup_Exit_Code_4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string body = ExceptionReportBody(c.kind, 276, c.number, request, package);
    size_t fields = 0;
    const auto form = ParseForm(body, &fields);
    EXPECT_EQ(fields, 4u) << body;
    EXPECT_EQ(form, (std::map<std::string, std::string>{
                        {"pid", "276"}, {"type", "2"}, {"exception_code", c.code}, {"other", other}}))
        << body;
    EXPECT_EQ(body.find("secret"), std::string::npos);
  }
  EXPECT_EQ(ExceptionReportBody(ExceptionKind::Md5Failed, 5, 1, "http://cfg.test/q", "http://dl.test/p.exe"),
            "pid=5&type=2&exception_code=MD5_Check_Fail_Cfg1&other=http%3A%2F%2Fcfg.test%2Fq%2Chttp%3A%2F%2Fdl.test%2Fp.exe");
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
