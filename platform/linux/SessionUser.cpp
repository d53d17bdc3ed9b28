/*
 * Works out which user a root process acts for and builds that user's environment.
 * DecideSessionUser reads PKEXEC_UID, then SUDO_UID, through the given lookup, parses the text
 * with ParseId and fills in the user from the user and group databases through LookUp.
 * SessionEnvironment then takes our NAME=value entries, drops those describing root or the
 * elevating tool, and appends the user's identity and session paths, testing each path through the
 * given exists callback.
 */
#include "platform/linux/SessionUser.h"

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "util/Strings.h"

namespace platform::linuxos {

namespace {

bool ParseId(const std::string& text, uid_t* out) {
  int64_t value = 0;
  // Accepts 0 through 0xFFFFFFFE; negatives, non-numbers and the all-ones value, which uid_t calls
  // treat as no id, are refused.
  if (!util::ParseInt64(text, &value) || value < 0 || value > 0xFFFFFFFEll) return false;
  *out = static_cast<uid_t>(value);
  return true;
}

// The user database entry of `uid`; false when there is none.
bool LookUp(uid_t uid, SessionUser* user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r reports ERANGE when the buffer is too small; the buffer then doubles from 16 KiB up
  // to 1 MiB, and any other failure leaves found null.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!found) return false;
  user->uid = uid;
  user->gid = found->pw_gid;
  user->name = found->pw_name ? found->pw_name : "";
  // An empty or missing home falls back to "/".
  user->home = found->pw_dir && found->pw_dir[0] ? found->pw_dir : "/";
  user->shell = found->pw_shell ? found->pw_shell : "";
  int count = 32;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  // getgrouplist returns -1 when the list is too short and sets count to the number it needs, so
  // the vector is resized to that count and the call repeated.
  while (::getgrouplist(user->name.c_str(), user->gid, groups.data(), &count) < 0 && count < 65536)
    groups.resize(static_cast<size_t>(count));
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  // Appends the primary group when the list lacks it, so groups always contains gid.
  if (std::find(groups.begin(), groups.end(), user->gid) == groups.end()) groups.push_back(user->gid);
  user->groups = std::move(groups);
  return true;
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

SessionUserDecision DecideSessionUser(uid_t euid, const EnvironmentLookup& environment) {
  SessionUserDecision decision;
  // A process not running as root starts things as itself.
  if (euid != 0) return decision;
  const char* variable = "PKEXEC_UID";
  std::string text = environment(variable);
  if (text.empty()) {
    variable = "SUDO_UID";
    text = environment(variable);
  }
  if (text.empty()) return decision;
  uid_t uid = 0;
  if (!ParseId(text, &uid)) {
    decision.kind = SessionUserDecision::Unknown;
    decision.why = std::string(variable) + " is not a user id: " + text;
    return decision;
  }
  if (uid == 0) return decision;  // root asked for root
  if (!LookUp(uid, &decision.user)) {
    decision.kind = SessionUserDecision::Unknown;
    decision.why = std::string(variable) + " names user " + text + ", who is not in the user database";
    return decision;
  }
  decision.kind = SessionUserDecision::Other;
  return decision;
}

std::vector<std::string> SessionEnvironment(const std::vector<std::string>& ours, const SessionUser& user,
                                            const std::function<bool(const std::string&)>& exists) {
  static const char* const kDropped[] = {"SUDO_USER",    "SUDO_UID", "SUDO_GID", "SUDO_COMMAND", "PKEXEC_UID",
                                         "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "HOME", "USER",
                                         "LOGNAME",      "SHELL",    "MAIL"};
  std::vector<std::string> env;
  std::string xauthority, wayland;
  for (const std::string& entry : ours) {
    const std::string name = NameOf(entry);
    // Names are compared whole after NameOf cuts at the first "=", so "HOME=/root" is dropped
    // while a variable such as SUDO_USERX is kept.
    if (std::find(std::begin(kDropped), std::end(kDropped), name) != std::end(kDropped)) continue;
    if (name == "XAUTHORITY") xauthority = entry;
    if (name == "WAYLAND_DISPLAY") wayland = entry;
    env.push_back(entry);
  }
  // The dropped list removed any inherited HOME, USER, LOGNAME and SHELL, so these appended
  // entries are the only ones.
  env.push_back("HOME=" + user.home);
  env.push_back("USER=" + user.name);
  env.push_back("LOGNAME=" + user.name);
  if (!user.shell.empty()) env.push_back("SHELL=" + user.shell);
  // The session's own folder; root's (or nobody's) would be no use to the user's programs.
  const std::string runtime = "/run/user/" + std::to_string(user.uid);
  if (exists(runtime)) {
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    if (exists(runtime + "/bus")) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    // An inherited WAYLAND_DISPLAY is kept and takes precedence over wayland-0.
    if (wayland.empty() && exists(runtime + "/wayland-0")) env.push_back("WAYLAND_DISPLAY=wayland-0");
  }
  if (xauthority.empty()) {
    // The first candidate that exists wins, the session's gdm copy before the home's .Xauthority;
    // when neither exists XAUTHORITY stays unset.
    for (const std::string& candidate : {runtime + "/gdm/Xauthority", user.home + "/.Xauthority"}) {
      if (!exists(candidate)) continue;
      env.push_back("XAUTHORITY=" + candidate);
      break;
    }
  }
  return env;
}

}  // namespace platform::linuxos
