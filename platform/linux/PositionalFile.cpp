// Files written at positions: pwrite on one descriptor shared by every writer thread, so no
// shared file position exists and no lock is taken per write. flock marks the file as this
// process's for as long as it is open: a second process that would write into the same file
// is refused instead of interleaving its bytes with ours.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/LinuxPlatform.h"

namespace platform {

namespace {

class LinuxPositionalFile : public PositionalFile {
 public:
  explicit LinuxPositionalFile(int fd) : fd_(fd) {}
  ~LinuxPositionalFile() override { ::close(fd_); }

  size_t WriteAt(const void* data, size_t size, int64_t offset, int* error) override {
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
      ssize_t n = ::pwrite(fd_, bytes + written, size - written, static_cast<off_t>(offset + written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error) *error = n < 0 ? errno : ENOSPC;
        break;
      }
      written += static_cast<size_t>(n);
    }
    return written;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PositionalFile> LinuxPlatform::OpenPositionalFile(const std::string& path, int* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    if (error) *error = EWOULDBLOCK;
    ::close(fd);
    return nullptr;
  }
  // Any other flock failure (a file system without locks) leaves the file usable: writes at
  // positions need no lock within this process; only the guard against a second writer
  // process is missing.
  if (error) *error = 0;
  return std::make_unique<LinuxPositionalFile>(fd);
}

}  // namespace platform
