#include "platform/linux/NamedObjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "util/Strings.h"

namespace platform::linuxos {

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenLockFile(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool Flock(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Takes the exclusive flock within timeoutMs (negative: without limit). flock has no timed
// form; polling with a short, growing pause keeps uncontended takes immediate.
bool FlockWithin(int fd, int64_t timeoutMs) {
  if (timeoutMs < 0) return Flock(fd, LOCK_EX);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

// The state of one name in this process, shared by all of its handles.
class NamedLock {
 public:
  NamedLock(int lockFd, int refFd) : lockFd_(lockFd), refFd_(refFd) {}
  ~NamedLock() {
    ::close(lockFd_);
    ::close(refFd_);
  }

  // Passes the in-process gate, then takes the cross-process lock, both within timeoutMs.
  bool Take(int64_t timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
    {
      std::unique_lock<std::mutex> guard(mutex_);
      if (timeoutMs < 0)
        gateCv_.wait(guard, [this] { return !busy_; });
      else if (!gateCv_.wait_until(guard, deadline, [this] { return !busy_; }))
        return false;
      busy_ = true;
    }
    int64_t left = -1;
    if (timeoutMs >= 0)
      left = std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (FlockWithin(lockFd_, left)) return true;
    std::lock_guard<std::mutex> guard(mutex_);
    busy_ = false;
    gateCv_.notify_one();
    return false;
  }

  // Gives the lock back when this process holds it; false when it did not.
  bool Give() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!busy_) return false;
    // Unlock before opening the gate: the next thread of this process shares the descriptor,
    // and a late LOCK_UN would drop its lock.
    Flock(lockFd_, LOCK_UN);
    busy_ = false;
    gateCv_.notify_one();
    return true;
  }

  // Mutex ownership (thread and recursion), guarded by ownerMutex_.
  std::mutex ownerMutex_;
  std::thread::id owner_;
  int recursion_ = 0;

 private:
  int lockFd_;
  int refFd_;
  std::mutex mutex_;
  std::condition_variable gateCv_;
  bool busy_ = false;
};

std::mutex g_tableMutex;
std::map<std::string, std::weak_ptr<NamedLock>>& Table() {
  static auto* table = new std::map<std::string, std::weak_ptr<NamedLock>>();
  return *table;
}

std::shared_ptr<NamedLock> OpenLock(const std::string& folder, const std::string& kind,
                                    const std::string& name, bool* alreadyExisted) {
  if (alreadyExisted) *alreadyExisted = false;
  if (folder.empty()) return nullptr;
  const std::string base = folder + "/" + kind + "." + EncodeObjectName(name);
  std::lock_guard<std::mutex> tableGuard(g_tableMutex);
  auto& slot = Table()[base];
  if (auto existing = slot.lock()) {
    if (alreadyExisted) *alreadyExisted = true;
    return existing;
  }
  int lockFd = OpenLockFile(base + ".lock");
  if (lockFd < 0) return nullptr;
  int refFd = OpenLockFile(base + ".ref");
  if (refFd < 0) {
    ::close(lockFd);
    return nullptr;
  }
  // Creators across processes take turns on the guard, so the exclusive probe and its
  // downgrade to a shared hold (not atomic in flock) cannot interleave with another creator.
  Fd guardFd(OpenLockFile(folder + "/.named-objects.guard"));
  if (guardFd.get() < 0 || !Flock(guardFd.get(), LOCK_EX)) {
    ::close(lockFd);
    ::close(refFd);
    return nullptr;
  }
  bool alone = ::flock(refFd, LOCK_EX | LOCK_NB) == 0;
  Flock(refFd, LOCK_SH);
  Flock(guardFd.get(), LOCK_UN);
  if (alreadyExisted) *alreadyExisted = !alone;
  auto lock = std::make_shared<NamedLock>(lockFd, refFd);
  slot = lock;
  return lock;
}

// Windows semantics: owned by a thread, recursive; Unlock by another thread does nothing.
class LinuxNamedMutex : public NamedMutex {
 public:
  explicit LinuxNamedMutex(std::shared_ptr<NamedLock> lock) : lock_(std::move(lock)) {}

  bool Lock(int64_t timeoutMs) override {
    const auto self = std::this_thread::get_id();
    {
      std::lock_guard<std::mutex> guard(lock_->ownerMutex_);
      if (lock_->recursion_ > 0 && lock_->owner_ == self) {
        ++lock_->recursion_;
        return true;
      }
    }
    if (!lock_->Take(timeoutMs)) return false;
    std::lock_guard<std::mutex> guard(lock_->ownerMutex_);
    lock_->owner_ = self;
    lock_->recursion_ = 1;
    return true;
  }

  void Unlock() override {
    {
      std::lock_guard<std::mutex> guard(lock_->ownerMutex_);
      if (lock_->recursion_ == 0 || lock_->owner_ != std::this_thread::get_id()) return;
      if (--lock_->recursion_ > 0) return;
      lock_->owner_ = std::thread::id();
    }
    lock_->Give();
  }

 private:
  std::shared_ptr<NamedLock> lock_;
};

// An auto-reset event used as a lock: not owned by a thread, so any thread may Set.
class LinuxNamedEvent : public NamedEvent {
 public:
  explicit LinuxNamedEvent(std::shared_ptr<NamedLock> lock) : lock_(std::move(lock)) {}
  bool Wait(int64_t timeoutMs) override { return lock_->Take(timeoutMs); }
  void Set() override { lock_->Give(); }

 private:
  std::shared_ptr<NamedLock> lock_;
};

}  // namespace

std::string EncodeObjectName(const std::string& name) { return util::PercentEncode(name, "_-"); }

std::unique_ptr<NamedMutex> OpenNamedMutex(const std::string& folder, const std::string& name,
                                           bool initialOwner, bool* alreadyExisted) {
  bool existed = false;
  auto lock = OpenLock(folder, "mutex", name, &existed);
  if (alreadyExisted) *alreadyExisted = existed;
  if (!lock) return nullptr;
  auto mutex = std::make_unique<LinuxNamedMutex>(lock);
  // As on Windows, initial ownership is asked only of the creator of the name.
  if (initialOwner && !existed) mutex->Lock(0);
  return mutex;
}

std::unique_ptr<NamedEvent> OpenNamedEvent(const std::string& folder, const std::string& name,
                                           bool initiallySignalled, bool* alreadyExisted) {
  bool existed = false;
  auto lock = OpenLock(folder, "event", name, &existed);
  if (alreadyExisted) *alreadyExisted = existed;
  if (!lock) return nullptr;
  auto event = std::make_unique<LinuxNamedEvent>(lock);
  if (!initiallySignalled && !existed) event->Wait(0);
  return event;
}

}  // namespace platform::linuxos
