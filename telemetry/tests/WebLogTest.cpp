#include "telemetry/weblog/WebLog.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <filesystem>

#include "core/testing/LogCapture.h"
#include "platform/PlatformWrapper.h"
#include "telemetry/FunnelJson.h"
#include "telemetry/tests/TelemetryServer.h"
#include "telemetry/weblog/Exports.h"

namespace telemetry::weblog {
namespace {

using testing::TelemetryServer;

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

class FixedMachine : public platform::PlatformWrapper {
 public:
  FixedMachine() : PlatformWrapper(&platform::Platform::Current()) {}
  std::optional<uint32_t> VolumeSerial() override { return serial; }
  std::optional<std::array<uint8_t, 6>> BestRouteAdapterAddress() override {
    return std::array<uint8_t, 6>{0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
  }
  std::string RootVolumeIdentity() override { return "abc"; }
  std::optional<uint32_t> serial = 0xBEEF;
};

TEST(WebLog, EnvelopeCarriesCommonMembersWithTheirTypes) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  FixedMachine machine;
  platform::ScopedPlatform scoped(&machine);
  WebLog log(testsupport::MakeTempDir());
  FunnelFacts facts;
  facts.product = "Brindle";
  facts.pid = 9;
  facts.isNew = true;
  EXPECT_EQ(log.SoftDataReport(FunnelDocument(facts, true, 1, "Md5Check", "CoreFuncEvent", "Download", "Md5CheckStart",
                                              "null")),
            0);
  auto posts = s.server.RequestsTo("/collect");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].Header("Content-Type"), "application/json; charset=utf-8");
  Json::Value envelope = Parse(posts[0].body);
  EXPECT_EQ(envelope.getMemberNames(), (std::vector<std::string>{"actions", "common", "ts"}));
  EXPECT_TRUE(envelope["ts"].isIntegral());
  EXPECT_EQ(envelope["actions"]["core_func_name"].asString(), "Md5Check");
  const Json::Value& common = envelope["common"];
  EXPECT_EQ(common.size(), 23u);
  EXPECT_EQ(common["uid"].asString(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(common["session_id"].asString().size(), 32u);
  EXPECT_EQ(common["session_id"].asString(), WebLog::SessionId());
  EXPECT_TRUE(common["pid"].isInt());
  EXPECT_EQ(common["pid"].asInt(), 9);
  EXPECT_TRUE(common["is_new"].isInt());
  EXPECT_TRUE(common["kit_type"].isInt());
  EXPECT_EQ(common["kit_type"].asInt(), 2);
  EXPECT_EQ(common["mac"], Json::Value(""));
  EXPECT_EQ(common["channel"], Json::Value(""));
  EXPECT_EQ(common["os"], Json::Value("Win"));
  EXPECT_TRUE(common["is_vip"].isNull());
  EXPECT_TRUE(common["is_login"].isNull());
  EXPECT_TRUE(common["user_id"].isNull());
  EXPECT_EQ(common["source_type"].asString(), "downloader");
  EXPECT_EQ(common["product"].asString(), "Brindle");
}

TEST(WebLog, UnparsableDocumentStillPostsDefaults) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  WebLog log(testsupport::MakeTempDir());
  EXPECT_EQ(log.SoftDataReport("{ not json"), 0);
  Json::Value envelope = Parse(s.server.RequestsTo("/collect").at(0).body);
  EXPECT_TRUE(envelope["actions"].isNull());
  const Json::Value& common = envelope["common"];
  EXPECT_EQ(common["pid"], Json::Value(0));
  EXPECT_EQ(common["kit_type"], Json::Value(""));
  EXPECT_TRUE(common["cross_end_id"].isNull());
}

TEST(WebLog, CollectorStatusRuleAndTestSwitch) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  const std::string folder = testsupport::MakeTempDir();
  WebLog log(folder);
  s.collector.SetStatus(500, 1);
  EXPECT_EQ(log.SoftDataReport("{}"), 300);
  s.collector.SetStatus(204, 1);
  EXPECT_EQ(log.SoftDataReport("{}"), 4);  // only 200 is success
  EXPECT_EQ(log.SoftDataReport("{}"), 0);
  EXPECT_EQ(s.Count("/collect"), 3u);
  testsupport::WriteFile(folder + "/test", "");
  EXPECT_EQ(log.SoftDataReport("{}"), 0);
  EXPECT_EQ(s.Count("/collector"), 1u);
  EXPECT_EQ(s.Count("/collect"), 3u);
}

TEST(WebLog, Ga4HitEncodingClientIdAndStatusRule) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  FixedMachine machine;
  platform::ScopedPlatform scoped(&machine);
  WebLog log(testsupport::MakeTempDir());
  EXPECT_EQ(log.SendGa4Hit(""), -2);
  EXPECT_EQ(log.SendGa4Hit("&ep.qz_label=a b/c\xC3\xA9&en=x"), 0);
  auto hits = s.server.RequestsTo("/g/collect");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].query, "v=2&cid=BEEF0242AC110002&ep.qz_label=a%20b%2fc%c3%a9&en=x");
  EXPECT_EQ(hits[0].body, "");

  machine.serial.reset();  // no readable serial: the client id is the adapter address alone
  s.ga4.SetStatus(200, 1);
  EXPECT_EQ(log.SendGa4Hit("&en=y"), -1);  // 200 is not the GA4 success
  EXPECT_EQ(s.server.RequestsTo("/g/collect").at(1).query, "v=2&cid=0242AC110002&en=y");
}

TEST(WebLog, TransferFailureIsLoggedBesideTheExecutable) {
  const std::string logs = platform::Platform::Current().ExecutableFolder() + "/Logs";
  std::filesystem::create_directories(logs);
  // Port 1 (tcpmux) has no listener on loopback: the connection is refused.
  testsupport::WriteSettingsFile("[Telemetry]\nGa4Url=http://127.0.0.1:1\n");
  WebLog log(testsupport::MakeTempDir());
  EXPECT_EQ(log.SendGa4Hit("&en=x"), -3);
  const std::string text = testsupport::ReadFile(logs + "/.log");
  EXPECT_NE(text.find("] Failed to perform request [7]\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos);  // addresses stay out of the log
  testsupport::RemoveSettingsFile();
}

TEST(WebLog, ProxyFromTheFolderIsUsedAndItsCredentialsNeverLogged) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  const std::string logs = platform::Platform::Current().ExecutableFolder() + "/Logs";
  std::filesystem::create_directories(logs);
  const std::string folder = testsupport::MakeTempDir();
  WebLog log(folder);
  // A proxy nobody listens on: every post through it fails, though the collector is up.
  testsupport::WriteFile(folder + "/proxy.txt", "http://user:secret@127.0.0.1:1 trailing words\n");
  EXPECT_EQ(log.SoftDataReport("{}"), 7);
  EXPECT_EQ(log.SendGa4Hit("&en=x"), -3);
  std::filesystem::remove(folder + "/proxy.txt");
  EXPECT_EQ(log.SoftDataReport("{}"), 0);   // each report makes its own client
  EXPECT_EQ(log.SendGa4Hit("&en=x"), -3);    // the GA4 client keeps the proxy it was given
  EXPECT_EQ(s.server.Requests().size(), 1u);
  EXPECT_EQ(testsupport::ReadFile(logs + "/.log").find("secret"), std::string::npos);
}

TEST(WebLog, SteeringFilesAreTakenFromBesideTheProgramAndOnlyWhenNobodyElseCouldWriteThem) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  // The folder the process was started from does not count.
  const std::string startedFrom = testsupport::MakeTempDir("cwd");
  testsupport::WriteFile(startedFrom + "/test", "");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(startedFrom);
  WebLog besideTheProgram;
  std::filesystem::current_path(before);
  EXPECT_EQ(besideTheProgram.folder(), platform::Platform::Current().ExecutableFolder());
  EXPECT_EQ(besideTheProgram.SoftDataReport("{}"), 0);
  EXPECT_EQ(s.Count("/collector"), 0u);

  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    fs::perms perms;
    bool giveAway;
    bool used;
  };
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  const Case cases[] = {
      {"ours", own, false, true},
      {"writable by everyone", fs::perms::all, false, false},
      {"another user's", own, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.giveAway && ::geteuid() != 0) continue;  // only root can give a file away
    core::testing::LogCapture log;
    const std::string folder = testsupport::MakeTempDir("weblog");
    WebLog weblog(folder);
    // A proxy nobody listens on, and the switch to the test collector.
    for (const char* name : {"proxy.txt", "test"}) {
      testsupport::WriteFile(folder + "/" + name, std::string(name) == "test" ? "" : "http://127.0.0.1:1\n");
      fs::permissions(folder + "/" + name, c.perms);
      if (c.giveAway) {
        ASSERT_EQ(::chown((folder + "/" + name).c_str(), 65534, 65534), 0);
      }
    }
    const size_t collected = s.Count("/collect");
    EXPECT_EQ(weblog.SoftDataReport("{}"), c.used ? 7 : 0) << "the proxy refuses every post";
    EXPECT_EQ(s.Count("/collect"), collected + (c.used ? 0 : 1));
    EXPECT_EQ(s.Count("/collector"), 0u);
    const auto ignored = log.startingWith(" Analytics file " + folder + "/");
    EXPECT_EQ(ignored.size(), c.used ? 0u : 2u) << ::testing::PrintToString(log.lines());
  }
}

TEST(WebLog, ExportsMakeAndDestroyAndNsisLogSendsNothing) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  WebLog* log = CreateExportObj();
  ASSERT_NE(log, nullptr);
  DestroyExportObj(log);
  DestroyExportObj(nullptr);
  EXPECT_EQ(NSISLog(1, 2, 3, 4), 0);
  EXPECT_FALSE(s.server.WaitForRequests(1, 300));
}

}  // namespace
}  // namespace telemetry::weblog
