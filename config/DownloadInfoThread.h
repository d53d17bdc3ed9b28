// The background download-information request and the flag that lets the install thread
// take over from it.
#pragma once

#include <mutex>

namespace config {

class CConfigure;

// The window's abandon flag. The install thread raises it before its own request; a
// background answer that arrives afterwards is fetched and timed but not applied.
// Raising it and applying a background answer exclude each other, so once Raise() has
// returned no background parse is running or will run: the install thread can read the
// configuration without racing it.
class AbandonFlag {
 public:
  void Raise();
  bool raised() const;
  // Runs `apply` unless the flag is raised, holding the flag's lock meanwhile.
  // True when it ran.
  template <class F>
  bool RunUnlessRaised(F&& apply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (raised_) return false;
    apply();
    return true;
  }

 private:
  mutable std::mutex mutex_;
  bool raised_ = false;
};

// Thread procedure of the background request, started once by the window's initialisation:
// asks the server (asynchronous timing event) and applies the answer unless the install
// thread has taken over meanwhile. Returns 0.
unsigned AsyncGetCbsInfoThreadFunc(CConfigure& configure, AbandonFlag& abandon);

}  // namespace config
