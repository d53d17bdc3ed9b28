#include "install/SafeNames.h"

namespace install {

std::string SafeFileNamePart(const std::string& text) {
  std::string out = text;
  bool onlyDots = !out.empty();
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == '"' || c == '\'' || u < 0x20 || u == 0x7f) c = '_';
    if (c != '.') onlyDots = false;
  }
  if (onlyDots) out.assign(out.size(), '_');
  return out;
}

}  // namespace install
