/*
 * Wraps a platform named mutex so that ownership is decided once at creation and given up at most
 * once. Create asks for the mutex with initial ownership. Release unlocks only while owned, then
 * clears both the flag and the handle, so a second call or the destructor finds nothing to do. One
 * lock guards these steps across threads.
 */
#include "app/InstanceMutex.h"

#include "log/Log.h"
#include "platform/Platform.h"

namespace app {

std::unique_ptr<InstanceMutex> InstanceMutex::Create(const std::string& name, bool* alreadyExisted) {
  bool existed = false;
  std::unique_ptr<platform::NamedMutex> handle =
      platform::Platform::Current().CreateNamedMutex(name, true, &existed);
  if (!handle) LOG(INFO) << " CreateMutex failed: " << name;
  // This reports false when the mutex could not be created, so a failure alone does not end the
  // entry.
  if (alreadyExisted) *alreadyExisted = handle && existed;
  return std::unique_ptr<InstanceMutex>(new InstanceMutex(std::move(handle), handle && !existed));
}

InstanceMutex::InstanceMutex(std::unique_ptr<platform::NamedMutex> handle, bool owned)
    : handle_(std::move(handle)), owned_(owned) {}

InstanceMutex::~InstanceMutex() { Release(); }

void InstanceMutex::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle_ && owned_) handle_->Unlock();
  owned_ = false;
  handle_.reset();
}

bool InstanceMutex::IsHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handle_ != nullptr;
}

}  // namespace app
