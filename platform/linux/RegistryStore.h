// The registry-like store of one hive: a SQLite database in WAL mode with a busy timeout,
// so several installer processes (and their threads) read and write it at once.
//
// Keys are "\"-separated paths compared without regard to (ASCII) case, as the registry
// compares them; leading, trailing and doubled separators are ignored. A key is never turned
// into a file path. Creating a key creates its missing parents, as RegCreateKeyEx does.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::linuxos {

class RegistryStore {
 public:
  // The store of the database file `path` (created when missing), shared by every caller of
  // this process; nullptr when it cannot be opened.
  static std::shared_ptr<RegistryStore> Open(const std::string& path);
  ~RegistryStore();

  bool KeyExists(const std::string& key);
  bool CreateKey(const std::string& key);
  std::optional<std::string> ReadString(const std::string& key, const std::string& value);
  std::optional<std::vector<std::string>> ReadMultiString(const std::string& key, const std::string& value);
  // Creates the key when missing.
  bool WriteString(const std::string& key, const std::string& value, const std::string& data);
  bool WriteMultiString(const std::string& key, const std::string& value, const std::vector<std::string>& data);
  bool DeleteValue(const std::string& key, const std::string& value);

  // "\\A\\\\b\\" -> "A\\b": the spelling kept for display.
  static std::string NormalizeKey(const std::string& key);

 private:
  explicit RegistryStore(sqlite3* db) : db_(db) {}
  std::optional<std::string> Read(const std::string& key, const std::string& value, int type);
  bool Write(const std::string& key, const std::string& value, int type, const std::string& data);
  bool CreateKeyLocked(const std::string& normalized);
  bool Exec(const char* sql);

  std::mutex mutex_;  // one statement sequence at a time on the shared connection
  sqlite3* db_;
};

}  // namespace platform::linuxos
