// The one door to the operating system. Nothing outside platform/ includes an OS header;
// everything the installer needs from the machine is asked of a Platform.
//
// Platform::Current() is the process-wide instance (the Linux implementation unless a test
// installed another with ScopedPlatform). PlatformWrapper forwards every call to a target,
// so a test overrides just the one fact it wants to fake (an older Windows, a full disk,
// a dead network) and keeps the rest real.
//
// Locations are redirected for tests and the demo by environment variables (see
// Environment.h) or by the [Platform] section of the settings file; the environment wins.
//
// Every method is safe to call from any thread unless it says otherwise. Failures are values:
// empty strings, false, std::nullopt or -1, never exceptions.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// ---- processes -------------------------------------------------------------------------

struct ProcessEntry {
  int64_t pid = 0;
  std::string exeName;    // file name of the executable, as the process list shows it
  std::string imagePath;  // full path of the executable; empty when it cannot be read
};

struct SpawnRequest {
  std::string program;            // path of the executable; never looked up through a shell
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program
  std::string workDir;            // empty: inherit
  // For what belongs to the user's desktop (the product, the file manager, the browser): when
  // this process runs as root on behalf of a user (through sudo or pkexec), the child runs as
  // that user, with their groups, home and session; a user who cannot be found gets nothing
  // started (EPERM). Otherwise the child runs as this process.
  bool asSessionUser = false;
};

enum class WaitResult { Exited, TimedOut, Failed };

// A child started by Spawn. Destroying it neither waits for nor kills the child
// (a started product outlives the installer); a child never waited for is reaped when
// the installer exits.
class Process {
 public:
  virtual ~Process() = default;
  virtual int64_t Pid() const = 0;
  // Waits at most timeoutMs (negative: without limit).
  virtual WaitResult Wait(int64_t timeoutMs) = 0;
  // Valid after Wait returned Exited; a child ended by a signal gives 128 + signal.
  virtual int ExitCode() const = 0;
  virtual bool Kill() = 0;
};

// ---- files written at positions ----------------------------------------------------------

// A file written at given offsets, with no shared position: several threads write into it at
// once without a lock. Closed when destroyed.
class PositionalFile {
 public:
  virtual ~PositionalFile() = default;
  // Writes `size` bytes at `offset`; the number written, short only on failure, when
  // *error gets the system's code (ENOSPC for a full disk, EIO...).
  virtual size_t WriteAt(const void* data, size_t size, int64_t offset, int* error) = 0;
};

// ---- named objects shared between processes of the same user ------------------------------

// A mutex shared by name between processes; the OS releases it when its owner dies.
// Also excludes the threads of one process from each other.
class NamedMutex {
 public:
  virtual ~NamedMutex() = default;
  // Waits at most timeoutMs (negative: without limit). True when now owned.
  virtual bool Lock(int64_t timeoutMs) = 0;
  virtual void Unlock() = 0;
};

// An auto-reset event shared by name, used by the telemetry queues as a lock:
// Wait takes the signal (true) or times out (false); Set gives it back.
// A process that dies while holding it gives it back too.
class NamedEvent {
 public:
  virtual ~NamedEvent() = default;
  virtual bool Wait(int64_t timeoutMs) = 0;
  virtual void Set() = 0;
};

// ---- the registry-like store -------------------------------------------------------------

enum class Hive { LocalMachine, CurrentUser };
enum class RegView { Default, Force32 };  // the 32-bit view flag: accepted, changes nothing

// ---- disks -------------------------------------------------------------------------------

struct DriveInfo {
  std::string root;     // mount point: the "X:\" of this platform
  uint32_t busType = 0; // 7 = USB, 0 unknown
};

constexpr uint32_t kBusTypeUsb = 7;

enum class CreateFolderResult { Created, AlreadyExists, Failed };

// ---- OS facts ----------------------------------------------------------------------------

// What the Windows version queries answer. On Linux `windows` is false and `name` is the
// distribution's PRETTY_NAME; tests fake a Windows version to reach the older-Windows branches.
struct OsFacts {
  bool windows = false;
  uint32_t major = 10, minor = 0, build = 0;
  uint32_t productType = 1;   // 1 workstation, anything else a server
  bool ntPlatform = true;     // false: the 9x platform
  bool serverR2 = false;      // SM_SERVERR2
  bool x64Processor = true;   // native architecture AMD64 or IA64
  bool is64BitOs = true;      // what IsWow64 answers on this platform
  std::string name;           // PRETTY_NAME on Linux
};

// ---- time --------------------------------------------------------------------------------

struct LocalTime {
  std::tm fields{};     // as localtime_r fills them: tm_year counts from 1900, tm_mon from 0
  int millisecond = 0;  // 0-999
};

class Platform {
 public:
  virtual ~Platform() = default;

  static Platform& Current();

  // processes
  virtual int64_t OwnPid() = 0;
  virtual std::string OwnExecutablePath() = 0;
  // "Beside the executable": the folder of OwnExecutablePath(), or $BRINDLE_EXE_DIR.
  virtual std::string ExecutableFolder() = 0;
  // The settings file "qz_downloader.cfg" beside the executable, or $BRINDLE_SETTINGS_FILE.
  virtual std::string SettingsFilePath() = 0;
  // nullopt when the process list cannot be read.
  virtual std::optional<std::vector<ProcessEntry>> ProcessList() = 0;
  virtual bool TerminateProcess(int64_t pid) = 0;
  // Never through a shell; the child gets the standard streams and no other descriptor.
  // nullptr when the program could not be started; *error gets errno-style code.
  virtual std::unique_ptr<Process> Spawn(const SpawnRequest& request, int* error) = 0;

  // named objects, kept in RuntimeFolder(); *alreadyExisted tells whether a handle of the name
  // was open (in any process) before this call, and initial ownership or an unsignalled start
  // applies only when it was not. nullptr when the runtime folder is unusable.
  virtual std::unique_ptr<NamedMutex> CreateNamedMutex(const std::string& name, bool initialOwner,
                                                       bool* alreadyExisted) = 0;
  virtual std::unique_ptr<NamedEvent> CreateNamedEvent(const std::string& name, bool initiallySignalled) = 0;

  // registry-like store; keys compare without regard to case
  virtual bool RegKeyExists(Hive hive, const std::string& key, RegView view = RegView::Default) = 0;
  virtual bool RegCreateKey(Hive hive, const std::string& key, RegView view = RegView::Default) = 0;
  virtual std::optional<std::string> RegReadString(Hive hive, const std::string& key, const std::string& value,
                                                   RegView view = RegView::Default) = 0;
  virtual bool RegWriteString(Hive hive, const std::string& key, const std::string& value,
                              const std::string& data, RegView view = RegView::Default) = 0;
  virtual std::optional<std::vector<std::string>> RegReadMultiString(Hive hive, const std::string& key,
                                                                     const std::string& value,
                                                                     RegView view = RegView::Default) = 0;
  virtual bool RegWriteMultiString(Hive hive, const std::string& key, const std::string& value,
                                   const std::vector<std::string>& data, RegView view = RegView::Default) = 0;
  virtual bool RegDeleteValue(Hive hive, const std::string& key, const std::string& value,
                              RegView view = RegView::Default) = 0;

  // folders and files (paths are UTF-8, "/" separated, without trailing "/" unless root)
  virtual std::string TempFolder() = 0;          // long form, realpath
  virtual std::string DesktopFolder() = 0;
  virtual std::string ProgramFilesFolder() = 0;
  virtual std::string HomeFolder() = 0;
  virtual CreateFolderResult CreateFolderTree(const std::string& path) = 0;
  // A folder only the running user can use (0700, owned by us, not a symlink); created when
  // missing. False when it exists but fails those checks or cannot be made.
  virtual bool EnsurePrivateFolder(const std::string& path) = 0;
  // A new private folder in the temporary folder, named `prefix` and a unique suffix; for when
  // the folder of the expected name is not ours to use. Empty when none can be made.
  virtual std::string CreateFreshPrivateFolder(const std::string& prefix) = 0;
  virtual bool FileExists(const std::string& path) = 0;    // file or folder
  virtual bool IsFolder(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual std::vector<std::string> ListFolder(const std::string& path) = 0;  // names, no "." ".."
  virtual bool SetExecutable(const std::string& path) = 0;
  // Opens `path` for positional writes, created when missing and never truncated, as this
  // process's own: while it is open another process gets null here with *error EWOULDBLOCK.
  // Null with the system's code in *error on failure.
  virtual std::unique_ptr<PositionalFile> OpenPositionalFile(const std::string& path, int* error) = 0;
  // The private folder of the named objects and the per-window-class sockets, shared by the
  // processes of this user: $BRINDLE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/brindle, else a
  // private folder in the temporary folder. Empty when none can be made private.
  virtual std::string RuntimeFolder() = 0;

  // disks
  virtual bool FreeSpace(const std::string& path, uint64_t* availableToCaller, uint64_t* totalFree) = 0;
  virtual std::string DriveOf(const std::string& path) = 0;  // mount point of the file system
  virtual std::vector<DriveInfo> FixedDrives() = 0;
  virtual uint32_t DriveBusType(const std::string& root) = 0;

  // network
  // True when a non-loopback interface is up with an address, or when the host of
  // `urlOrHost` (a URL or a bare host; may be empty) resolves to an address of this machine.
  virtual bool IsNetworkAlive(const std::string& urlOrHost) = 0;

  // OS and machine facts
  virtual OsFacts GetOsFacts() = 0;
  virtual uint16_t UserUiLanguage() = 0;       // Windows LANGID from the locale; 1033 when unknown
  virtual bool ScreenSize(int* width, int* height) = 0;
  virtual uint32_t LogicalProcessorCount() = 0;
  virtual std::string RootVolumeIdentity() = 0;  // file system UUID, else machine-id; empty on failure
  virtual std::optional<uint32_t> VolumeSerial() = 0;
  // Hardware address of the interface the kernel routes 8.8.8.8 through (no packet sent);
  // without such a route, the first physical Ethernet or Wi-Fi adapter's (never a virtual or
  // Bluetooth one).
  virtual std::optional<std::array<uint8_t, 6>> BestRouteAdapterAddress() = 0;
  virtual std::array<uint8_t, 16> NewGuid() = 0;  // random (version 4) GUID bytes
  virtual std::string EnvironmentVariable(const std::string& name) = 0;

  // time
  virtual int64_t TickCountMs() = 0;  // monotonic
  // The wall clock in the local time zone, as GetLocalTime reads it: for dates and time stamps
  // only (it may jump); durations come from TickCountMs.
  virtual LocalTime LocalNow() = 0;

  // shell
  virtual bool OpenWithDefaultApp(const std::string& urlOrPath) = 0;
  virtual bool ShowInFileManager(const std::string& path) = 0;
  // A plain system message box. Without a UI host it writes to the log and stderr.
  virtual void ShowSystemMessage(const std::string& title, const std::string& text) = 0;
};

// PlatformWrapper.h forwards everything to a target; a test overrides what it fakes.

// Installs a platform as Current() for its lifetime (tests only; not thread-safe to swap
// while other threads use the platform).
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform* replacement);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

// Lets the UI host take over ShowSystemMessage once a display exists.
using MessageBoxHook = void (*)(const std::string& title, const std::string& text);
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
