// Processes: the list from /proc, SIGKILL for terminate, posix_spawn with an argument list
// (never a shell), fork and exec for a child that runs as the session's user, and waits with a
// time limit through a pidfd.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SessionUser.h"

extern char** environ;

namespace platform {

namespace {

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  ssize_t size = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
  if (size <= 0) return "";
  std::string target(buffer, static_cast<size_t>(size));
  // A replaced or removed executable still names its old path, marked by the kernel.
  const std::string deleted = " (deleted)";
  if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
    target.resize(target.size() - deleted.size());
  return target;
}

std::string ReadFirstLine(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return "";
  char buffer[512];
  std::string line;
  if (std::fgets(buffer, sizeof(buffer), file)) line = buffer;
  std::fclose(file);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

class LinuxProcess : public Process {
 public:
  explicit LinuxProcess(pid_t pid) : pid_(pid) {
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  }
  ~LinuxProcess() override {
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  int64_t Pid() const override { return pid_; }

  // The lock is held only to reap, never while blocking, so Kill and other waiters on other
  // threads are not held up by a long wait.
  WaitResult Wait(int64_t timeoutMs) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (exited_ || Reap()) return WaitResult::Exited;
        if (failed_) return WaitResult::Failed;
      }
      int64_t slice = 1000;
      if (timeoutMs >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return WaitResult::TimedOut;
        slice = std::min<int64_t>(left.count(), slice);
      }
      if (pidfd_ >= 0) {
        pollfd entry{pidfd_, POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(slice));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(slice, 10)));
      }
    }
  }

  int ExitCode() const override { return exitCode_; }

  bool Kill() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exited_) return false;  // the pid may already belong to another process
    return ::kill(pid_, SIGKILL) == 0;
  }

 private:
  // Called with mutex_ held; never blocks.
  bool Reap() {
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return false;
    if (result < 0) {
      failed_ = true;
      return false;
    }
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  const pid_t pid_;
  int pidfd_ = -1;
  std::mutex mutex_;
  bool exited_ = false;
  bool failed_ = false;
  int exitCode_ = -1;
};

// True when the process behind /proc/<pid>/stat no longer exists or has exited (zombie).
bool ProcessEnded(const std::string& statPath) {
  FILE* file = std::fopen(statPath.c_str(), "r");
  if (!file) return true;
  char buffer[512];
  size_t size = std::fread(buffer, 1, sizeof(buffer) - 1, file);
  std::fclose(file);
  buffer[size] = '\0';
  // The state follows the command name, which is in parentheses and may itself hold ')'.
  const char* close = std::strrchr(buffer, ')');
  return !close || close[1] == '\0' || close[2] == 'Z' || close[2] == 'X';
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> OurEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.push_back(*entry);
  return entries;
}

// Writes all of `error` to the pipe; only async-signal-safe calls (runs in the forked child).
void ReportFromChild(int pipe, int error) {
  const char* data = reinterpret_cast<const char*>(&error);
  size_t left = sizeof error;
  while (left > 0) {
    ssize_t n = ::write(pipe, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// posix_spawn cannot change the user: fork, drop to the user in the child, exec. Everything the
// child needs is prepared before the fork, so between fork and exec it only makes system calls.
// An error of the child before exec comes back through a close-on-exec pipe.
std::unique_ptr<Process> SpawnAsUser(const SpawnRequest& request, std::vector<std::string> args,
                                     const linuxos::SessionUser& user, int* error) {
  std::vector<std::string> env = linuxos::SessionEnvironment(OurEnvironment(), user, [](const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
  });
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const std::string program = request.program;
  const std::string workDir = request.workDir;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (error) *error = errno;
    return nullptr;
  }
  sigset_t all, none, old;
  sigfillset(&all);
  sigemptyset(&none);
  // No handler of ours may run in the child between fork and exec.
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    int failure = 0;
    if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0 ||
        ::setuid(user.uid) != 0) {
      failure = errno;
    } else if (::setuid(0) == 0) {
      failure = EPERM;  // the rights must be gone for good
    } else if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
      failure = errno;
    }
    if (failure == 0) {
      // Like CreateProcess: nothing beyond the standard streams (and the report pipe, closed
      // by the exec itself).
      ::syscall(SYS_close_range, 3u, static_cast<unsigned>(report[1]) - 1u, 0u);
      ::syscall(SYS_close_range, static_cast<unsigned>(report[1]) + 1u, ~0u, 0u);
      ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
      ::execve(program.c_str(), argv.data(), envp.data());
      failure = errno;
    }
    ReportFromChild(report[1], failure);
    ::_exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    if (error) *error = errno;
    ::close(report[0]);
    return nullptr;
  }
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (error) *error = childError ? childError : EPERM;
    return nullptr;
  }
  return std::make_unique<LinuxProcess>(pid);
}

}  // namespace

int64_t LinuxPlatform::OwnPid() { return ::getpid(); }

std::string LinuxPlatform::OwnExecutablePath() { return ReadLink("/proc/self/exe"); }

std::optional<std::vector<ProcessEntry>> LinuxPlatform::ProcessList() {
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::vector<ProcessEntry> list;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    // An exited child nobody has reaped yet is no running program: a product that has
    // ended must not count as running, as it would not in a Windows snapshot.
    if (ProcessEnded(dir + "/stat")) continue;
    ProcessEntry process;
    process.pid = pid;
    process.imagePath = ReadLink(dir + "/exe");
    // Without the right to read another user's exe link, the kernel's short name is
    // all there is (at most 15 characters).
    process.exeName = process.imagePath.empty() ? ReadFirstLine(dir + "/comm")
                                                : std::filesystem::path(process.imagePath).filename().string();
    if (process.exeName.empty()) continue;  // ended while we looked
    list.push_back(std::move(process));
  }
  ::closedir(proc);
  return list;
}

bool LinuxPlatform::TerminateProcess(int64_t pid) {
  // kill() with 0 or a negative pid would hit whole process groups; the own process is
  // never ended through this door.
  if (pid <= 0 || pid == OwnPid()) return false;
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return false;
  // SIGKILL only starts the end: until the process has exited it still maps its executable
  // and holds its files, and a caller that reopens the file at once ("text file busy") would
  // fail. Wait, bounded, until it is gone or a zombie, which holds nothing.
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int waited = 0; waited < 2000; waited += 5) {
    if (ProcessEnded(stat)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::unique_ptr<Process> LinuxPlatform::Spawn(const SpawnRequest& request, int* error) {
  if (error) *error = 0;
  std::vector<std::string> args;
  args.push_back(request.program);
  args.insert(args.end(), request.args.begin(), request.args.end());
  if (request.asSessionUser) {
    const linuxos::SessionUserDecision decision =
        linuxos::DecideSessionUser(::geteuid(), [this](const std::string& name) { return EnvironmentVariable(name); });
    if (decision.kind == linuxos::SessionUserDecision::Unknown) {
      if (error) *error = EPERM;
      return nullptr;
    }
    if (decision.kind == linuxos::SessionUserDecision::Other) return SpawnAsUser(request, args, decision.user, error);
  }
  std::vector<char*> argv = Pointers(args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!request.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());
  // Like CreateProcess, which hands a child only the handles marked for it: nothing beyond
  // the standard streams, so a started product never holds our download file, sockets or
  // lock files (a held instance lock would refuse the next installer).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and an empty mask, whatever ours are.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int result = ::posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    if (error) *error = result;
    return nullptr;
  }
  return std::make_unique<LinuxProcess>(pid);
}

}  // namespace platform
