/*
 * Turns outside text into one harmless file or registry key name component.
 */
#include "install/SafeNames.h"

namespace install {

std::string SafeFileNamePart(const std::string& text, size_t maxBytes) {
  std::string out = text;
  if (out.size() > maxBytes) {
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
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
