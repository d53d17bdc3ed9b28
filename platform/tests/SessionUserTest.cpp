// Starting what belongs to the user's desktop as that user when we run as root for them.
#include "platform/linux/SessionUser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace platform {
namespace {

using linuxos::SessionUserDecision;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;  // in every Debian user database

// DecideSessionUser takes the effective uid and a lookup of environment variables, and answers
// Other with a user record, Self, or Unknown with a reason.
TEST(SessionUser, OnlyRootOnBehalfOfAKnownUserStartsThingsAsThatUser) {
  struct Case {
    const char* name;
    uid_t euid;
    std::map<std::string, std::string> env;
    SessionUserDecision::Kind kind;
    uid_t uid;
  };
  // PKEXEC_UID wins over SUDO_UID when both are set; a caller whose euid is not 0 is Self whatever
  // the variables say; a uid no user has, or text that is not all digits, gives Unknown.
  const Case cases[] = {
      {"root through sudo", 0, {{"SUDO_UID", "65534"}, {"SUDO_GID", "65534"}}, SessionUserDecision::Other, kNobody},
      {"root through pkexec", 0, {{"PKEXEC_UID", "65534"}}, SessionUserDecision::Other, kNobody},
      {"pkexec inside sudo: the nearer one", 0, {{"PKEXEC_UID", "65534"}, {"SUDO_UID", "0"}},
       SessionUserDecision::Other, kNobody},
      {"root of its own", 0, {}, SessionUserDecision::Self, 0},
      {"root asked by root", 0, {{"SUDO_UID", "0"}}, SessionUserDecision::Self, 0},
      {"a user through sudo -u", 1000, {{"SUDO_UID", "65534"}}, SessionUserDecision::Self, 0},
      {"no such user", 0, {{"SUDO_UID", "3999999999"}}, SessionUserDecision::Unknown, 0},
      {"not a number", 0, {{"SUDO_UID", "1000; rm"}}, SessionUserDecision::Unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup reads the case's map and returns an empty string for a missing name.
    const auto decision = linuxos::DecideSessionUser(c.euid, [&](const std::string& name) {
      auto found = c.env.find(name);
      return found == c.env.end() ? std::string() : found->second;
    });
    EXPECT_EQ(decision.kind, c.kind) << decision.why;
    // An Other decision carries the record from the user database: nobody's name, home and primary
    // group, and a group list holding 65534 but not 0.
    if (c.kind == SessionUserDecision::Other) {
      EXPECT_EQ(decision.user.uid, c.uid);
      EXPECT_EQ(decision.user.name, "nobody");
      EXPECT_EQ(decision.user.home, "/nonexistent");
      EXPECT_EQ(decision.user.gid, 65534u);
      EXPECT_NE(std::find(decision.user.groups.begin(), decision.user.groups.end(), 65534u),
                decision.user.groups.end());
      EXPECT_EQ(std::find(decision.user.groups.begin(), decision.user.groups.end(), 0u), decision.user.groups.end())
          << "root's group is not carried over";
    }
    // Unknown must say why; the same text is printed above when the kind is wrong.
    if (c.kind == SessionUserDecision::Unknown) {
      EXPECT_FALSE(decision.why.empty());
    }
  }
}

TEST(SessionUser, TheUsersProgramsGetTheirHomeAndSessionNotOurs) {
  linuxos::SessionUser user;
  user.uid = 1000;
  user.name = "ada";
  user.home = "/home/ada";
  user.shell = "/bin/bash";
  // Our environment as root under sudo, with a display, root's runtime folder and bus, and a
  // product variable.
  const std::vector<std::string> ours = {
      "PATH=/usr/sbin:/usr/bin", "HOME=/root", "USER=root", "LOGNAME=root", "SUDO_UID=1000", "SUDO_GID=1000",
      "SUDO_USER=ada", "SUDO_COMMAND=/opt/Brindle_setup.exe", "DISPLAY=:0", "XDG_RUNTIME_DIR=/run/user/0",
      "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/0/bus", "LANG=de_CH.UTF-8", "BRINDLE_PRODUCT_MARKER=/tmp/m"};
  struct Case {
    const char* name;
    std::set<std::string> existing;
    std::vector<std::string> extra;  // beyond what every case has
  };
  const Case cases[] = {
      {"a full X session", {"/run/user/1000", "/run/user/1000/bus", "/home/ada/.Xauthority"},
       {"XDG_RUNTIME_DIR=/run/user/1000", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "XAUTHORITY=/home/ada/.Xauthority"}},
      {"a Wayland session under GDM", {"/run/user/1000", "/run/user/1000/wayland-0", "/run/user/1000/gdm/Xauthority"},
       {"XDG_RUNTIME_DIR=/run/user/1000", "WAYLAND_DISPLAY=wayland-0", "XAUTHORITY=/run/user/1000/gdm/Xauthority"}},
      {"no session of theirs", {}, {}},
  };
  // In every case PATH, DISPLAY, LANG and the product marker pass through and HOME, USER, LOGNAME
  // and SHELL come from the user record; every SUDO_ variable and root's runtime folder and bus
  // address are dropped.
  const std::vector<std::string> always = {"PATH=/usr/sbin:/usr/bin", "DISPLAY=:0", "LANG=de_CH.UTF-8",
                                           "BRINDLE_PRODUCT_MARKER=/tmp/m", "HOME=/home/ada", "USER=ada",
                                           "LOGNAME=ada", "SHELL=/bin/bash"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The predicate says which session files exist: the user's runtime folder, bus socket,
    // wayland-0 and an Xauthority file in home or under gdm each add their variable only when
    // present, so with none present none is set.
    auto env = linuxos::SessionEnvironment(ours, user, [&](const std::string& path) { return c.existing.count(path) > 0; });
    std::vector<std::string> expected = always;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    // Both lists are sorted, so the comparison ignores the order of variables.
    std::sort(env.begin(), env.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(env, expected);
  }
}

// Real children as another user: only root can start them.
class AsUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
    // A folder the user can write, outside the sandbox (which only root may enter); removed
    // after the test.
    folder_ = "/tmp/brindle-asuser-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why the string's own writable buffer is
    // passed; chown then lets nobody write the output files.
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
  }
  void TearDown() override {
    // folder_ stays empty when SetUp skipped before making it.
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(AsUserTest, ADesktopProgramOfARootRunThroughSudoRunsAsTheUser) {
  // The variables are set for this test only, so Spawn sees a root run started by sudo for nobody.
  testsupport::ScopedEnv uid("SUDO_UID", "65534");
  testsupport::ScopedEnv gid("SUDO_GID", "65534");
  testsupport::ScopedEnv user("SUDO_USER", "nobody");
  const std::string out = folder_ + "/seen";
  SpawnRequest request;
  request.program = "/bin/sh";
  // The script takes its output path as $1 ("sh" fills $0) and records uid, gid, groups, HOME,
  // whether SUDO_UID survived, and the working folder.
  request.args = {"-c", "{ id -u; id -g; id -G; echo \"$HOME\"; echo \"${SUDO_UID:-none}\"; pwd; } > \"$1\"", "sh", out};
  request.workDir = folder_;
  request.asSessionUser = true;
  int error = 0;
  auto child = Platform::Current().Spawn(request, &error);
  ASSERT_TRUE(child) << error;
  ASSERT_EQ(child->Wait(10000), WaitResult::Exited);
  EXPECT_EQ(child->ExitCode(), 0);
  // All ids are 65534, HOME is nobody's, SUDO_UID is gone from the child's environment and the
  // requested folder was used.
  EXPECT_EQ(testsupport::ReadFile(out), "65534\n65534\n65534\n/nonexistent\nnone\n" + folder_ + "\n");
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The owner of the written file confirms it was created under nobody's uid.
  EXPECT_EQ(st.st_uid, kNobody);

  // Without the flag the child is ours (the setup package must install as root).
  request.asSessionUser = false;
  request.args = {"-c", "id -u > \"$1\"", "sh", folder_ + "/ours"};
  child = Platform::Current().Spawn(request, &error);
  ASSERT_TRUE(child && child->Wait(10000) == WaitResult::Exited);
  // uid 0 shows the flag alone decides the switch, with the sudo variables still set.
  EXPECT_EQ(testsupport::ReadFile(folder_ + "/ours"), "0\n");
}

TEST_F(AsUserTest, ARunForAUserWhoCannotBeFoundStartsNothing) {
  testsupport::ScopedEnv uid("SUDO_UID", "3999999999");
  SpawnRequest request{"/bin/sh", {"-c", "touch \"$1\"", "sh", folder_ + "/ran"}, "", true};
  int error = 0;
  // A uid no user has makes the decision Unknown, so Spawn must start nothing and fail with EPERM.
  EXPECT_FALSE(Platform::Current().Spawn(request, &error));
  EXPECT_EQ(error, EPERM);
  // A program the user may not run is refused as for them, not run as root.
  testsupport::ScopedEnv nobody("SUDO_UID", "65534");
  fs::create_directories(folder_ + "/closed");
  // The folder is left 0700 and owned by root, so entering it as nobody must fail with EACCES.
  fs::permissions(folder_ + "/closed", fs::perms::owner_all);
  request.workDir = folder_ + "/closed";
  EXPECT_FALSE(Platform::Current().Spawn(request, &error));
  EXPECT_EQ(error, EACCES);
  // Neither attempt ran the script, so the file it would touch does not exist.
  EXPECT_FALSE(fs::exists(folder_ + "/ran"));
}

}  // namespace
}  // namespace platform
