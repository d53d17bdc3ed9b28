// The instance mutex "ZEP_Downloader_%d": created owned at start-up, held while the program
// runs, released after the message loop, or earlier by the install thread when AutoRun
// restarts the program (so the new copy finds it free). Release is safe from any thread
// and happens once.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace platform {
class NamedMutex;
}

namespace app {

class InstanceMutex {
 public:
  // Opens the named mutex, owned when no process held a handle of the name before.
  // *alreadyExisted tells whether one did. The handle is empty when the runtime folder is
  // unusable (logged); the program then runs without the rule.
  static std::unique_ptr<InstanceMutex> Create(const std::string& name, bool* alreadyExisted);
  ~InstanceMutex();

  // Gives up ownership and closes the handle; later calls do nothing.
  void Release();
  bool IsHeld() const;

 private:
  InstanceMutex(std::unique_ptr<platform::NamedMutex> handle, bool owned);
  mutable std::mutex mutex_;
  std::unique_ptr<platform::NamedMutex> handle_;
  bool owned_;
};

}  // namespace app
