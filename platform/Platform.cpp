/*
 * Keeps the current platform and the message-box hook in atomics: Current() gives the installed
 * platform, or LinuxPlatform::Instance() when none is installed.
 */
#include "platform/Platform.h"

#include <atomic>
#include <cstdio>

#include "platform/linux/LinuxPlatform.h"

namespace platform {

namespace {
std::atomic<Platform*> g_current{nullptr};
std::atomic<MessageBoxHook> g_messageBoxHook{nullptr};
}  // namespace

Platform& Platform::Current() {
  Platform* current = g_current.load();
  if (current) return *current;
  return LinuxPlatform::Instance();
}

// ScopedPlatform restores the platform it replaced, so nested ScopedPlatforms must be destroyed in
// reverse order.
ScopedPlatform::ScopedPlatform(Platform* replacement) : previous_(g_current.exchange(replacement)) {}
ScopedPlatform::~ScopedPlatform() { g_current.store(previous_); }

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook.store(hook); }
MessageBoxHook CurrentMessageBoxHook() { return g_messageBoxHook.load(); }

}  // namespace platform
