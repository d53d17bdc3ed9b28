/*
 * Lets one process claim a window class through a Unix socket in the runtime folder and lets other
 * processes find it and make it come forward. Publish first asks at the socket path; when nobody
 * answers, it replaces whatever file is there with its own owner-only listening socket, and
 * LinuxWindowPresence serves it on a thread that answers each "present" request with "ok" after
 * running onPresent. FindAndPresent is the asking side of the same exchange. Destroying the
 * presence stops the thread through a pipe and then removes the socket file.
 */
#include "platform/WindowPresence.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "log/Log.h"
#include "platform/Environment.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace platform {

namespace {

// Request and reply end in a newline; the sizes used below subtract one to leave out the array's
// terminating NUL.
constexpr char kAsk[] = "present\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kAnswerTimeoutMs = 2000;

// Prefers the program's own runtime variable, then XDG_RUNTIME_DIR, and only then a folder under
// the temp folder named with the uid, so different users never share a socket folder.
std::string RuntimeFolder() {
  const char* dir = std::getenv(env::kRuntimeDir);
  if (dir && *dir) return dir;
  dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir) return dir;
  std::string folder = Platform::Current().TempFolder() + "/brindle-runtime-" + std::to_string(getuid());
  Platform::Current().EnsurePrivateFolder(folder);
  return folder;
}

// Class names are our own ("QZ_UI_Frame_683"), but keep the file name to a safe alphabet and
// within the socket path limit whatever they hold.
std::string SafeName(const std::string& className) {
  std::string out;
  for (char c : className) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += ok ? c : '_';
  }
  // Names longer than 48 characters keep their first 32 plus "-" and 16 hex digits of a hash of
  // the original name, 49 characters in all, so long names sharing a prefix still differ.
  if (out.size() > 48) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : className) h = (h ^ c) * 1099511628211ull;
    out = out.substr(0, 32) + util::Format("-%016llx", static_cast<unsigned long long>(h));
  }
  return out;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path as long as the array is refused.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Connects and asks; true when a publisher answered.
bool Ask(const std::string& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, kAsk, sizeof kAsk - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kAsk - 1)) {
    pollfd p{fd, POLLIN, 0};
    char reply[8] = {};
    // The reply wait is bounded by 2 s, and a reply that does not start with "ok\n" counts as no
    // answer.
    if (poll(&p, 1, kAnswerTimeoutMs) == 1 && recv(fd, reply, sizeof reply - 1, 0) > 0)
      answered = std::strncmp(reply, kAnswer, sizeof kAnswer - 1) == 0;
  }
  close(fd);
  return answered;
}

class LinuxWindowPresence : public WindowPresence {
 public:
  LinuxWindowPresence(int listener, std::string path, std::function<void()> onPresent)
      : listener_(listener), path_(std::move(path)), onPresent_(std::move(onPresent)) {
    // When the pipe cannot be made both ends are marked -1, and Serve then polls the listener
    // alone.
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
  }
  ~LinuxWindowPresence() override {
    // One byte wakes the poll in Serve so the thread returns; only after the join are the listener
    // closed and the socket file removed, so the thread never polls a closed descriptor.
    if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    close(listener_);
    unlink(path_.c_str());
    if (stopPipe_[0] >= 0) close(stopPipe_[0]);
    if (stopPipe_[1] >= 0) close(stopPipe_[1]);
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      int n = poll(fds, stopPipe_[0] >= 0 ? 2 : 1, stopPipe_[0] >= 0 ? -1 : 200);
      // A signal interrupting poll is retried; any other poll error, or the stop byte, ends the
      // thread.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & POLLIN)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      pollfd p{client, POLLIN, 0};
      char request[16] = {};
      // The client gets 2 s to send; only a request starting with "present\n" runs onPresent, on
      // this thread and before the answer is sent.
      if (poll(&p, 1, kAnswerTimeoutMs) == 1 && recv(client, request, sizeof request - 1, 0) > 0 &&
          std::strncmp(request, kAsk, sizeof kAsk - 1) == 0) {
        if (onPresent_) onPresent_();
        (void)!send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
      }
      close(client);
    }
  }

  int listener_;
  std::string path_;
  std::function<void()> onPresent_;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace

std::string WindowPresence::SocketPath(const std::string& className) {
  return RuntimeFolder() + "/window-" + SafeName(className) + ".sock";
}

std::unique_ptr<WindowPresence> WindowPresence::Publish(const std::string& className,
                                                        std::function<void()> onPresent) {
  std::string path = SocketPath(className);
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) {
    LOG(INFO) << " window presence: socket path too long: " << path;
    return nullptr;
  }
  // Any answer means a live publisher holds the class, so this process gets no presence.
  if (Ask(path)) return nullptr;  // a live publisher owns the class
  unlink(path.c_str());            // whatever is left there answers nobody
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // A umask of 077 while bind creates the socket file makes that file accessible to its owner
  // only.
  mode_t old = umask(077);
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || listen(fd, 4) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<LinuxWindowPresence>(fd, path, std::move(onPresent));
}

bool WindowPresence::FindAndPresent(const std::string& className) { return Ask(SocketPath(className)); }

}  // namespace platform
