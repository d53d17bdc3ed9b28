// Finding a running window by its class name across processes (the single-window rule):
// the process that shows a window of a class publishes it; a later process asks whether
// one is published and, if so, has it brought forward. On Linux each class is a Unix socket
// in the runtime folder ($BRINDLE_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else a private folder
// in the temporary folder); a dead publisher leaves only a socket nobody answers on, which
// the next publisher replaces.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class WindowPresence {
 public:
  virtual ~WindowPresence() = default;

  // Publishes the class. `onPresent` runs on a background thread of the presence whenever
  // another process asks for the window. Null when a live process already publishes the
  // class or the socket cannot be made (logged).
  static std::unique_ptr<WindowPresence> Publish(const std::string& className, std::function<void()> onPresent);
  // True when a live process publishes the class; it has then been asked to bring its
  // window forward.
  static bool FindAndPresent(const std::string& className);
  // The socket path used for a class (for the log and tests).
  static std::string SocketPath(const std::string& className);
};

}  // namespace platform
