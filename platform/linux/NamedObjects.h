// Named mutexes and events shared between the processes of one user.
//
// Each name is a pair of lock files in the runtime folder:
//   <kind>.<name>.lock  flock(LOCK_EX) while a process owns the object;
//   <kind>.<name>.ref   flock(LOCK_SH) while a process holds any handle of the name, which is
//                       how "the object already existed" is told apart from a stale file.
// The kernel drops both locks when a process dies, so a killed owner frees the object, as
// Windows abandons a mutex. A flock belongs to the open file description, so it cannot keep
// apart two threads of one process; every handle of a name in this process therefore shares
// one in-process gate and one descriptor.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace platform::linuxos {

// nullptr when the folder or the lock files cannot be opened.
std::unique_ptr<NamedMutex> OpenNamedMutex(const std::string& folder, const std::string& name,
                                           bool initialOwner, bool* alreadyExisted);
std::unique_ptr<NamedEvent> OpenNamedEvent(const std::string& folder, const std::string& name,
                                           bool initiallySignalled, bool* alreadyExisted);

// The name as a file-name part: [A-Za-z0-9_-] kept, everything else %XX, so no name can
// reach outside the folder or collide with another.
std::string EncodeObjectName(const std::string& name);

}  // namespace platform::linuxos
