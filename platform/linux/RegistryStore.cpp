/*
 * Keeps registry-like keys and typed values in a SQLite database with two tables: keys holds each
 * key's lower-cased id beside its spelling, and vals holds values under their key's id and their
 * own lower-cased name. Open hands out one shared store per path string, and every method that
 * touches the database then takes the store's mutex and runs its statements on that one
 * connection. Write and CreateKey run inside a BEGIN IMMEDIATE transaction and go through
 * CreateKeyLocked, which adds each missing parent key. Multi-strings pass through JoinMulti and
 * SplitMulti as runs of NUL-terminated items.
 */
#include "platform/linux/RegistryStore.h"

#include <sqlite3.h>

#include <map>

#include "platform/PrivateFiles.h"
#include "util/Strings.h"

namespace platform::linuxos {

namespace {

// Type codes stored in vals.type; Read returns a value only when its stored code equals the one
// asked for, so a string read never returns a multi-string's bytes.
constexpr int kTypeString = 1;       // REG_SZ
constexpr int kTypeMultiString = 7;  // REG_MULTI_SZ
// How long, in milliseconds, a statement waits for another connection's lock before it fails as
// busy.
constexpr int kBusyTimeoutMs = 10000;

// Both tables are keyed on lower-cased ids and keep the given spelling beside them; vals has one
// row per key id and value id, which Write's ON CONFLICT upsert relies on.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys(id TEXT PRIMARY KEY, spelling TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS vals(key_id TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key_id, id));";

// A prepared statement that finalises itself.
class Statement {
 public:
  // When preparation fails stmt_ stays null, and Step then reports SQLITE_ERROR without calling
  // into SQLite.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the string may be a temporary
    // that dies before Step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int number) {
    sqlite3_bind_int(stmt_, index, number);
    return *this;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob, which therefore reads as an empty
    // string.
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }
  int Int(int column) { return sqlite3_column_int(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Multi-strings are kept as REG_MULTI_SZ keeps them: each string followed by a NUL.
std::string JoinMulti(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    // Anything from an embedded NUL on is dropped, since it would otherwise start a new item:
    // {"a", "b"} becomes the four bytes a, NUL, b, NUL, and an empty item becomes a lone NUL that
    // SplitMulti reads as the end of the list.
    out += item.substr(0, item.find('\0'));
    out += '\0';
  }
  return out;
}

// Items are read up to the first empty one, and a missing final NUL still yields the last item: a,
// NUL, b gives {"a","b"}, while a, NUL, NUL, b, NUL gives only {"a"}.
std::vector<std::string> SplitMulti(const std::string& bytes) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    if (end == start) break;  // an empty string ends the list
    items.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The case-folded id is the lookup column, so "Software\\X" and "SOFTWARE\\x" name the same row.
std::string KeyId(const std::string& normalized) { return util::ToLowerAscii(normalized); }

}  // namespace

std::shared_ptr<RegistryStore> RegistryStore::Open(const std::string& path) {
  static std::mutex openMutex;
  // The map is heap-allocated and never freed, so the stores it holds stay open for the life of
  // the process.
  static auto* stores = new std::map<std::string, std::shared_ptr<RegistryStore>>();
  std::lock_guard<std::mutex> guard(openMutex);
  auto found = stores->find(path);
  // Matching is on the exact path string; another spelling of the same file gets its own store and
  // connection.
  if (found != stores->end()) return found->second;

  // Made 0600 and ours before SQLite opens it by name; its journals take the same mode.
  if (!PreparePrivateFile(path)) return nullptr;
  sqlite3* db = nullptr;
  // NOFOLLOW refuses a path that is a symbolic link, and FULLMUTEX puts the connection in SQLite's
  // serialized mode.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
    // closed.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // From here the store owns db, so each early return below closes the connection through the
  // destructor.
  std::shared_ptr<RegistryStore> store(new RegistryStore(db));
  // WAL lets readers go on while one process writes; NORMAL sync keeps every committed write
  // across a crash of the process (only a power loss may drop the last ones).
  if (!store->Exec("PRAGMA journal_mode=WAL;") || !store->Exec("PRAGMA synchronous=NORMAL;") ||
      !store->Exec(kSchema))
    return nullptr;
  (*stores)[path] = store;
  return store;
}

RegistryStore::~RegistryStore() { sqlite3_close(db_); }

bool RegistryStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string RegistryStore::NormalizeKey(const std::string& key) {
  std::string out;
  // Parts are rejoined with single separators and their case is left as given, so the result
  // serves as the kept spelling.
  for (const auto& part : util::Split(key, '\\')) {
    if (part.empty()) continue;
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

bool RegistryStore::KeyExists(const std::string& key) {
  std::string normalized = NormalizeKey(key);
  // The hive has no row of its own; the keys table holds only named keys.
  if (normalized.empty()) return true;  // the hive itself
  std::lock_guard<std::mutex> guard(mutex_);
  Statement select(db_, "SELECT 1 FROM keys WHERE id=?1;");
  return select.Bind(1, KeyId(normalized)).Step() == SQLITE_ROW;
}

bool RegistryStore::CreateKeyLocked(const std::string& normalized) {
  // Callers must hold mutex_ and an open transaction, so the parents and the key are committed or
  // rolled back together.
  if (normalized.empty()) return true;  // the hive itself always exists
  std::string path;
  // Every prefix is inserted: "A\\B\\C" adds a, a\\b and a\\b\\c; INSERT OR IGNORE keeps the
  // spelling an existing key was first created with.
  for (const auto& part : util::Split(normalized, '\\')) {
    if (!path.empty()) path += '\\';
    path += part;
    Statement insert(db_, "INSERT OR IGNORE INTO keys(id, spelling) VALUES(?1, ?2);");
    if (insert.Bind(1, KeyId(path)).Bind(2, path).Step() != SQLITE_DONE) return false;
  }
  return true;
}

bool RegistryStore::CreateKey(const std::string& key) {
  std::string normalized = NormalizeKey(key);
  if (normalized.empty()) return true;
  std::lock_guard<std::mutex> guard(mutex_);
  // IMMEDIATE takes the write lock at once, so a contended database fails here after the busy
  // timeout rather than partway through.
  if (!Exec("BEGIN IMMEDIATE;")) return false;
  if (!CreateKeyLocked(normalized)) {
    Exec("ROLLBACK;");
    return false;
  }
  // A failed COMMIT is rolled back and reported as false.
  return Exec("COMMIT;") || (Exec("ROLLBACK;"), false);
}

std::optional<std::string> RegistryStore::Read(const std::string& key, const std::string& value, int type) {
  std::lock_guard<std::mutex> guard(mutex_);
  Statement select(db_, "SELECT type, data FROM vals WHERE key_id=?1 AND id=?2;");
  // A missing key, a missing value and a value of another type all give nullopt; the value name
  // matches without regard to case.
  if (select.Bind(1, KeyId(NormalizeKey(key))).Bind(2, util::ToLowerAscii(value)).Step() != SQLITE_ROW)
    return std::nullopt;
  if (select.Int(0) != type) return std::nullopt;
  return select.Blob(1);
}

bool RegistryStore::Write(const std::string& key, const std::string& value, int type, const std::string& data) {
  std::string normalized = NormalizeKey(key);
  std::lock_guard<std::mutex> guard(mutex_);
  // One transaction: a reader in another process sees the key and its value together or
  // not at all.
  if (!Exec("BEGIN IMMEDIATE;")) return false;
  // The key path is created in the same transaction as the upsert, so a value never exists under a
  // missing key.
  bool ok = CreateKeyLocked(normalized);
  if (ok) {
    Statement upsert(db_,
                     "INSERT INTO vals(key_id, id, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT(key_id, id) DO UPDATE SET name=?3, type=?4, data=?5;");
    ok = upsert.Bind(1, KeyId(normalized))
             .Bind(2, util::ToLowerAscii(value))
             .Bind(3, value)
             .Bind(4, type)
             .BindBlob(5, data)
             .Step() == SQLITE_DONE;
  }
  if (ok && Exec("COMMIT;")) return true;
  Exec("ROLLBACK;");
  return false;
}

std::optional<std::string> RegistryStore::ReadString(const std::string& key, const std::string& value) {
  return Read(key, value, kTypeString);
}

std::optional<std::vector<std::string>> RegistryStore::ReadMultiString(const std::string& key,
                                                                       const std::string& value) {
  auto bytes = Read(key, value, kTypeMultiString);
  if (!bytes) return std::nullopt;
  return SplitMulti(*bytes);
}

bool RegistryStore::WriteString(const std::string& key, const std::string& value, const std::string& data) {
  // REG_SZ data ends at its first NUL for every reader, so the store keeps only that much.
  return Write(key, value, kTypeString, data.substr(0, data.find('\0')));
}

bool RegistryStore::WriteMultiString(const std::string& key, const std::string& value,
                                     const std::vector<std::string>& data) {
  // Multi-strings are joined into NUL-terminated items before the upsert.
  return Write(key, value, kTypeMultiString, JoinMulti(data));
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> guard(mutex_);
  Statement remove(db_, "DELETE FROM vals WHERE key_id=?1 AND id=?2;");
  if (remove.Bind(1, KeyId(NormalizeKey(key))).Bind(2, util::ToLowerAscii(value)).Step() != SQLITE_DONE)
    return false;
  // Deleting a value that is not there succeeds as a statement but reports false through the
  // change count, which the held mutex keeps to this statement.
  return sqlite3_changes(db_) > 0;
}

}  // namespace platform::linuxos
