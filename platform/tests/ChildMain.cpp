// The other process of the platform tests. It runs with the parent's sandbox environment,
// so it sees the same runtime folder and registry store.
//
//   mutex NAME TIMEOUT_MS            exit: 1 acquired | 2 name already existed
//   event NAME TIMEOUT_MS            exit: 1 acquired
//   hold-mutex NAME READY_FILE       lock, create READY_FILE, sleep until killed
//   hold-event NAME READY_FILE       the same for an event
//   sleep MS                         sleep, exit 0
//   exit CODE                        exit with CODE
//   fd-open N                        exit 1 when descriptor N is open, else 0
//   write-cwd FILE                   write the working folder into FILE
//   write-args FILE ARGS...          write each argument on its own line
//   reg-write KEY VALUE DATA         HKLM write, exit 0 on success
//   reg-expect KEY VALUE DATA        exit 0 when the HKLM value holds DATA
//   reg-write-many KEY PREFIX COUNT  COUNT writes of PREFIX<i>=<i>, exit 0 when all succeeded
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Platform.h"

using platform::Hive;
using platform::Platform;

namespace {
void SleepMs(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void Touch(const std::string& path) { std::ofstream(path) << "ready"; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string command = argv[1];
  Platform& os = Platform::Current();
  if ((command == "mutex" || command == "event") && argc == 4) {
    bool existed = false;
    bool acquired = false;
    if (command == "mutex") {
      auto mutex = os.CreateNamedMutex(argv[2], false, &existed);
      acquired = mutex && mutex->Lock(std::atol(argv[3]));
    } else {
      auto event = os.CreateNamedEvent(argv[2], true);
      acquired = event && event->Wait(std::atol(argv[3]));
    }
    return (acquired ? 1 : 0) | (existed ? 2 : 0);
  }
  if (command == "hold-mutex" && argc == 4) {
    auto mutex = os.CreateNamedMutex(argv[2], false, nullptr);
    if (!mutex || !mutex->Lock(5000)) return 101;
    Touch(argv[3]);
    for (;;) SleepMs(1000);
  }
  if (command == "hold-event" && argc == 4) {
    auto event = os.CreateNamedEvent(argv[2], true);
    if (!event || !event->Wait(5000)) return 101;
    Touch(argv[3]);
    for (;;) SleepMs(1000);
  }
  if (command == "sleep" && argc == 3) {
    SleepMs(std::atol(argv[2]));
    return 0;
  }
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  if (command == "fd-open" && argc == 3) return fcntl(std::atoi(argv[2]), F_GETFD) >= 0 ? 1 : 0;
  if (command == "write-cwd" && argc == 3) {
    char buffer[4096];
    std::ofstream(argv[2]) << (getcwd(buffer, sizeof(buffer)) ? buffer : "");
    return 0;
  }
  if (command == "write-args" && argc >= 3) {
    std::ofstream out(argv[2]);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 0;
  }
  if (command == "reg-write" && argc == 5) return os.RegWriteString(Hive::LocalMachine, argv[2], argv[3], argv[4]) ? 0 : 1;
  if (command == "reg-expect" && argc == 5) {
    auto value = os.RegReadString(Hive::LocalMachine, argv[2], argv[3]);
    return value && *value == argv[4] ? 0 : 1;
  }
  if (command == "reg-write-many" && argc == 5) {
    int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      if (!os.RegWriteString(Hive::LocalMachine, argv[2], argv[3] + std::to_string(i), std::to_string(i))) return 1;
    }
    return 0;
  }
  return 100;
}
