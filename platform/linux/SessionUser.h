// Whose desktop session this is. The installer runs as root to install into /opt; started
// through sudo or pkexec it works on behalf of the user who asked, and what it starts in that
// user's session (the product, the file manager, the browser) must run as that user, with
// their groups, home and session, never with root's rights.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::linuxos {

struct SessionUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups, the primary one included
  std::string name, home, shell;
};

struct SessionUserDecision {
  enum Kind {
    Self,     // start as this process: not root, or root on nobody's behalf
    Other,    // start as `user`
    Unknown,  // root on behalf of a user who cannot be found: start nothing
  };
  Kind kind = Self;
  SessionUser user;
  std::string why;  // for Unknown
};

// Decides from the effective uid and the environment: PKEXEC_UID (pkexec), else SUDO_UID (sudo)
// names the user when we run as root; the user's entry in the user database gives the rest.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;
SessionUserDecision DecideSessionUser(uid_t euid, const EnvironmentLookup& environment);

// The environment for a program of `user`, from ours ("NAME=value" entries): their HOME, USER,
// LOGNAME and SHELL; their session's XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and
// WAYLAND_DISPLAY when those exist under /run/user/<uid>; DISPLAY and XAUTHORITY kept, or
// XAUTHORITY found in their session or home; sudo's and pkexec's own variables dropped.
// `exists` answers whether a path exists (the test's stand-in for the file system).
std::vector<std::string> SessionEnvironment(const std::vector<std::string>& ours, const SessionUser& user,
                                            const std::function<bool(const std::string&)>& exists);

}  // namespace platform::linuxos
