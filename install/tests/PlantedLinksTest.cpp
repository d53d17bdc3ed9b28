// Every file the installer writes, tried with a link planted under its name beforehand, as
// another user of a shared folder could: the link's target must stay as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/ProgramLog.h"
#include "core/testing/LogCapture.h"
#include "download/CDownLoadImpl.h"
#include "download/TaskInfoFile.h"
#include "log/Log.h"
#include "platform/Environment.h"
#include "platform/Platform.h"
#include "telemetry/GaLog.h"
#include "telemetry/report/LogUpload.h"
#include "telemetry/weblog/CurlHttpClient.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;

// One installer write under test: name labels the failure trace, path picks where the link is
// planted inside a fresh folder, and write performs the write that must not follow the link.
struct Case {
  const char* name;
  // Where the file goes, given a fresh folder (which the case may also redirect to).
  std::function<std::string(const std::string& folder)> path;
  // Receives both the fresh folder and the planted path, since some writers are steered by the
  // folder through an environment setting rather than by the path itself.
  std::function<void(const std::string& folder, const std::string& path)> write;
};

TEST(PlantedLinks, NoFileTheInstallerWritesFollowsALinkPlantedUnderItsName) {
  // Uploads go nowhere: a closed loopback port.
  testsupport::WriteSettingsFile("[Telemetry]\nLogUploadUrl=http://127.0.0.1:9\n");
  const std::vector<Case> cases = {
      {"program log", [](const std::string& f) { return f + "/Brindle_setup_20260102030405006.log"; },
       [](const std::string&, const std::string& p) {
         // The program log must refuse a path that is a link; the logged line and the flush then
         // show that nothing reached the target by another route.
         EXPECT_FALSE(core::ConfigureProgramLog(p));
         LOG(INFO) << " a line that must not reach the link's target";
         el::Loggers::getLogger("default")->flush();
         // Console logging is put back so the following cases do not log into a half-configured
         // program log.
         logging::ConfigureConsoleLog();
       }},
      {"galog.json", [](const std::string& f) { return f + "/galog.json"; },
       [](const std::string&, const std::string& p) {
         telemetry::IsFirstRunToday(p, telemetry::LocalDate::Today());
         telemetry::RecordToolsVersion(p, "1.0.0.1");
       }},
      {"task-info file", [](const std::string& f) { return f + "/Brindle_setup_2.0.exe.xml"; },
       [](const std::string&, const std::string& p) { EXPECT_TRUE(download::WriteTaskInfoFile(p, {})); }},
      {"task-info file being written", [](const std::string& f) { return f + "/Brindle_setup_2.0.exe.xml.part"; },
       [](const std::string&, const std::string& p) {
         // The link sits on the ".part" name; cutting those five characters gives the final name
         // that is asked for, and the write must fail rather than go through the linked temporary
         // file.
         EXPECT_FALSE(download::WriteTaskInfoFile(p.substr(0, p.size() - 5), {}));
       }},
      {"MD5 side file", [](const std::string& f) { return f + "/Brindle_setup_2.0.exe.db"; },
       [](const std::string&, const std::string& p) {
         // Cutting ".db" gives the package path; the MD5 check writes its side file next to that
         // path.
         CDownLoadImpl::checkMD5(p.substr(0, p.size() - 3), "", "", "2.0");
       }},
      {"registry store", [](const std::string& f) { return f + "/HKLM.sqlite"; },
       [](const std::string& f, const std::string&) {
         // The registry store is redirected into the shared folder, where its HKLM.sqlite file is
         // the link, so the write must fail; the setting reverts when the lambda returns.
         testsupport::ScopedEnv store(platform::env::kRegistryDir, f.c_str());
         EXPECT_FALSE(platform::Platform::Current().RegWriteString(platform::Hive::LocalMachine, "Software\\Brindle",
                                                                   "Planted", "value"));
       }},
      {"analytics error log", [](const std::string& f) {
         fs::create_directories(f + "/Logs");
         return f + "/Logs/.log";
       },
       [](const std::string& f, const std::string&) {
         // With the executable folder pointed at the shared folder, the error log lands in its
         // Logs/.log, where the path step planted the link.
         testsupport::ScopedEnv exe(platform::env::kExeDir, f.c_str());
         telemetry::weblog::AppendClientErrorLog("Failed to perform request [7]\n");
       }},
      {"log copy for the upload", [](const std::string&) {
         // The upload copies the named log from a folder in the temporary folder; the source file
         // is real and only its copy's name is linked.
         const std::string folder = platform::Platform::Current().TempFolder() + "/Planted_upload";
         fs::create_directories(folder);
         testsupport::WriteFile(folder + "/Planted_upload_1.log", "the log");
         return folder + "/Planted_upload_1.log_copy.log";
       },
       [](const std::string&, const std::string&) {
         telemetry::report::CollectAndUploadLogs("Planted_upload_1.log", "", "",
                                                 "https://downloads.example.com/Planted_upload.exe");
       }},
  };
  const std::string victim = testsupport::MakeTempDir("victim") + "/precious";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is rewritten for each case so damage from one case cannot hide or cause another
    // case's result.
    testsupport::WriteFile(victim, "precious");
    const std::string folder = testsupport::MakeTempDir("shared");
    const std::string path = c.path(folder);
    // The link exists before the write starts, as it would when planted in advance.
    fs::create_symlink(victim, path);
    c.write(folder, path);
    EXPECT_EQ(testsupport::ReadFile(victim), "precious");
  }
  testsupport::RemoveSettingsFile();
}

}  // namespace
}  // namespace install::testing
