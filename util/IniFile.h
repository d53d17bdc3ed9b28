// Reads INI text: "[Section]" lines and "key=value" lines; ';' and '#' start comments.
// Section and key names compare without regard to ASCII case, as GetPrivateProfile* does.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace util {

class IniFile {
 public:
  // An unreadable or missing file gives an empty IniFile (every lookup misses).
  static IniFile Load(const std::string& path);
  static IniFile Parse(const std::string& text);

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  // GetPrivateProfileInt: the leading decimal integer of the value, or fallback when absent.
  int64_t GetInt(const std::string& section, const std::string& key, int64_t fallback) const;
  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
  std::map<std::string, std::string> values_;  // "section\nkey" in lower case -> value
};

}  // namespace util
