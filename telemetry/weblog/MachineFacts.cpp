#include "telemetry/weblog/MachineFacts.h"

#include <openssl/evp.h>

#include "util/Strings.h"

namespace telemetry::weblog {

namespace {

std::string WindowsName(const platform::OsFacts& f) {
  const bool workstation = f.productType == 1;
  const auto v = std::make_pair(f.major, f.minor);
  if (v == std::make_pair(4u, 0u)) return f.ntPlatform ? "Microsoft Windows NT 4.0" : "Microsoft Windows 95";
  if (v == std::make_pair(4u, 10u)) return "Microsoft Windows 98";
  if (v == std::make_pair(4u, 90u)) return "Microsoft Windows Me";
  if (v == std::make_pair(5u, 0u)) return "Windows 2000";
  if (v == std::make_pair(5u, 1u)) return "Windows XP";
  if (v == std::make_pair(5u, 2u)) {
    if (workstation && f.x64Processor) return "Windows XP Professional x64 Edition";
    return f.serverR2 ? "Windows Server 2003 R2" : "Windows Server 2003";
  }
  if (v == std::make_pair(6u, 0u)) return workstation ? "Windows Vista" : "Windows Server 2008";
  if (v == std::make_pair(6u, 1u)) return workstation ? "Windows 7" : "Windows Server 2008 R2";
  if (v == std::make_pair(6u, 2u)) return workstation ? "Windows 8" : "Windows Server 2012";
  if (v == std::make_pair(6u, 3u)) return workstation ? "Windows 8.1" : "Windows Server 2012 R2";
  if (v == std::make_pair(10u, 0u)) {
    if (!workstation) return "Windows Server 2016 Technical Preview";
    return f.build < 22000 ? "Windows 10" : "Windows 11";
  }
  return "unknown OperatingSystem.";
}

}  // namespace

std::string MachineUid(platform::Platform& platform) {
  std::string identity = platform.RootVolumeIdentity();
  size_t open = identity.find('{');
  if (open != std::string::npos) {
    size_t close = identity.find('}', open + 1);
    if (close == std::string::npos) return "";
    identity = identity.substr(open + 1, close - open - 1);
  }
  if (identity.empty()) return "";
  // Each UTF-16 unit narrowed to one byte, as the identity was always hashed.
  std::string narrowed;
  for (char16_t unit : util::Utf8ToUtf16(identity)) narrowed.push_back(static_cast<char>(unit & 0xFF));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(narrowed.data(), narrowed.size(), digest, &size, EVP_md5(), nullptr) != 1) return "";
  return util::HexLower(digest, size);
}

std::string NewSessionId(platform::Platform& platform) {
  const std::array<uint8_t, 16> g = platform.NewGuid();
  const uint32_t data1 = (uint32_t{g[0]} << 24) | (uint32_t{g[1]} << 16) | (uint32_t{g[2]} << 8) | g[3];
  const unsigned data2 = (unsigned{g[4]} << 8) | g[5];
  const unsigned data3 = (unsigned{g[6]} << 8) | g[7];
  return util::Format("%08X%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X", data1, data2, data3, g[8], g[9], g[10],
                      g[11], g[12], g[13], g[14], g[15]);
}

std::string OsVersionText(const platform::OsFacts& facts) {
  std::string name;
  if (facts.windows)
    name = WindowsName(facts);
  else
    name = facts.name.empty() ? "unknown OperatingSystem." : facts.name;
  return name + (facts.x64Processor ? " x64" : " x32");
}

std::string VolumeSerialText(platform::Platform& platform) {
  std::optional<uint32_t> serial = platform.VolumeSerial();
  return serial ? util::Format("%X", *serial) : "";
}

std::string AdapterAddressText(platform::Platform& platform) {
  auto address = platform.BestRouteAdapterAddress();
  return address ? util::HexUpper(address->data(), address->size()) : "";
}

std::string ClientId(platform::Platform& platform) {
  return VolumeSerialText(platform) + AdapterAddressText(platform);
}

}  // namespace telemetry::weblog
