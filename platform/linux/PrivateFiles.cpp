// Private files on Linux: every check is made on the descriptor that is then used, so what was
// judged is what is written or read.
#include "platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace platform {

namespace {

// ReadTrustedFile keeps at most 1 << 20 = 1048576 bytes.
constexpr size_t kMaxTrustedFileSize = 1 << 20;

// Owns an fd and closes it on scope exit unless release() has handed it on.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int value = fd;
    fd = -1;
    return value;
  }
};

// For example, "a/b" gives "a", "/x" gives "/" and "x" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Sets errno and returns -1, so callers report failure the same way the system calls do.
int Fail(int error) {
  errno = error;
  return -1;
}

// A folder whose entries only we or root can replace.
bool FolderKeepsNames(int folder) {
  struct stat st;
  if (::fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  // The owner is us or root, and either no group or other write bit is set, or the sticky bit is
  // set, so others cannot rename or delete our entries.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// Opens `name` in `folder` under the rules of OpenPrivateFile.
int OpenIn(int folder, const std::string& name, PrivateOpen how) {
  // These names would reach the folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return Fail(EINVAL);
  // Non-blocking, so a pipe planted under the name cannot hold the open; cleared below.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (how == PrivateOpen::Append) flags |= O_APPEND;
  if (how == PrivateOpen::CreateNew) flags |= O_EXCL;
  // O_NOFOLLOW refuses a symlink as the last part of the path. The 0600 mode applies only when the
  // file is created.
  Descriptor file(::openat(folder, name.c_str(), flags, 0600));
  if (file.fd < 0) return -1;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return Fail(EINVAL);
  if (st.st_uid != ::geteuid()) return Fail(EPERM);
  // A second name for the file may sit anywhere on the same file system: whatever we wrote
  // would reach whoever reads through it.
  if (st.st_nlink != 1) return Fail(EMLINK);
  // An existing file with a wider mode is narrowed to 0600.
  if ((st.st_mode & 07777) != 0600 && ::fchmod(file.fd, 0600) != 0) return -1;
  // Clears O_NONBLOCK and keeps O_APPEND only when Append was asked.
  if (::fcntl(file.fd, F_SETFL, flags & O_APPEND) != 0) return -1;
  // Truncation comes last, so a file that fails a check is never emptied.
  if (how == PrivateOpen::Replace && ::ftruncate(file.fd, 0) != 0) return -1;
  return file.release();
}

// Loops over partial writes and retries EINTR. A zero-byte write counts as failure.
bool WriteAll(int fd, const std::string& content) {
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteWith(const std::string& path, const std::string& content, PrivateOpen how) {
  Descriptor file(OpenPrivateFile(path, how));
  if (file.fd < 0) return false;
  const bool written = WriteAll(file.fd, content);
  // The result of close is checked too, because a write error may show only there.
  return ::close(file.release()) == 0 && written;
}

}  // namespace

int OpenPrivateFile(const std::string& path, PrivateOpen how) {
  if (path.empty()) return Fail(EINVAL);
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) return -1;
  // The name is opened relative to the folder descriptor, so the checks in OpenIn apply to that
  // folder's entry.
  return OpenIn(folder.fd, std::filesystem::path(path).filename().string(), how);
}

std::FILE* OpenPrivateStream(const std::string& path, PrivateOpen how) {
  Descriptor file(OpenPrivateFile(path, how));
  if (file.fd < 0) return nullptr;
  // On success the stream owns the fd, so it is released. If fdopen fails, Descriptor closes it.
  std::FILE* stream = ::fdopen(file.fd, how == PrivateOpen::Append ? "a" : "w");
  if (stream) file.release();
  return stream;
}

bool WritePrivateFile(const std::string& path, const std::string& content) {
  return WriteWith(path, content, PrivateOpen::Replace);
}

bool AppendPrivateFile(const std::string& path, const std::string& content) {
  return WriteWith(path, content, PrivateOpen::Append);
}

// Adds the FolderKeepsNames check to the rules of OpenIn. Append keeps any existing content,
// creates a missing file, and closes the file at return.
bool PreparePrivateFile(const std::string& path) {
  if (path.empty()) return false;
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0 || !FolderKeepsNames(folder.fd)) return false;
  Descriptor file(OpenIn(folder.fd, std::filesystem::path(path).filename().string(), PrivateOpen::Append));
  return file.fd >= 0;
}

const char* FileTrustText(FileTrust trust) {
  switch (trust) {
    case FileTrust::Trusted: return "trusted";
    case FileTrust::Missing: return "missing";
    case FileTrust::ForeignOwner: return "owned by another user";
    case FileTrust::WritableByOthers: return "writable by other users";
    case FileTrust::NotAFile: return "not a regular file";
  }
  // Reached only for a value outside the enum.
  return "?";
}

// When text is null, this only judges the file. O_NONBLOCK keeps a FIFO under the name from
// holding the open.
FileTrust ReadTrustedFile(const std::string& path, std::string* text) {
  if (text) text->clear();
  if (path.empty()) return FileTrust::Missing;
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // A file we cannot open gives no orders, as a missing one.
  if (file.fd < 0) return FileTrust::Missing;
  struct stat st;
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return FileTrust::NotAFile;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return FileTrust::ForeignOwner;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return FileTrust::WritableByOthers;
  if (!text) return FileTrust::Trusted;
  char buffer[16384];
  // Stops once the cap is reached. A larger file is cut to its first 1 MiB and is still reported
  // as Trusted.
  while (text->size() < kMaxTrustedFileSize) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  if (text->size() > kMaxTrustedFileSize) text->resize(kMaxTrustedFileSize);
  return FileTrust::Trusted;
}

}  // namespace platform
