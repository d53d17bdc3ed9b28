#include "util/IniFile.h"

#include <fstream>
#include <sstream>

#include "util/Strings.h"

namespace util {

namespace {
std::string MapKey(const std::string& section, const std::string& key) {
  return ToLowerAscii(Trim(section)) + "\n" + ToLowerAscii(Trim(key));
}
}  // namespace

IniFile IniFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return IniFile();
  std::stringstream buffer;
  buffer << in.rdbuf();
  return Parse(buffer.str());
}

IniFile IniFile::Parse(const std::string& text) {
  IniFile ini;
  ini.loaded_ = true;
  std::string section;
  size_t start = 0;
  // A UTF-8 byte-order mark is tolerated at the start.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!line.empty() && line[0] != ';' && line[0] != '#') {
      if (line.front() == '[' && line.back() == ']') {
        section = line.substr(1, line.size() - 2);
      } else {
        size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0) {
          std::string mapKey = MapKey(section, line.substr(0, eq));
          // GetPrivateProfileString answers the first of duplicate keys.
          ini.values_.emplace(mapKey, Trim(line.substr(eq + 1)));
        }
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ini;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  auto it = values_.find(MapKey(section, key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int64_t IniFile::GetInt(const std::string& section, const std::string& key, int64_t fallback) const {
  auto value = Get(section, key);
  if (!value) return fallback;
  return ParseLeadingInt(*value);
}

}  // namespace util
