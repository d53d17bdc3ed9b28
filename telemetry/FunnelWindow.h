// What funnel documents read from the installer window: the product version of the
// configuration it holds and the index of its interface language. The window registers
// itself with CSingleUserLog::SetMainWindow once it has initialised; before that (and after
// it unregistered with nullptr) both facts are "".
//
// Called from any reporting thread and from the sender thread: implementations must be safe
// to call concurrently with the window's own work.
#pragma once

#include <string>

namespace telemetry {

class FunnelWindow {
 public:
  virtual ~FunnelWindow() = default;
  // `Software_version` of the configuration the window holds; "" when it holds none.
  virtual std::string ProductVersion() const = 0;
  // Language index 0..19 of the interface.
  virtual int LanguageIndex() const = 0;
};

}  // namespace telemetry
