// Machine facts for telemetry: the root file system's identity and serial, the hardware
// address of the adapter that routes towards 8.8.8.8 (looked up in the routing table, no
// packet sent), and random GUIDs.
#include "platform/linux/MachineFacts.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/linux/LinuxPlatform.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace platform {

namespace linuxos {

std::string RouteInterface(const std::string& procNetRoute, uint32_t destination) {
  std::istringstream in(procNetRoute);
  std::string line;
  std::getline(in, line);  // header
  std::string best;
  int bestPrefix = -1;
  long bestMetric = 0;
  while (std::getline(in, line)) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses in network order, as hex
    std::istringstream fields(line);
    std::string iface, dest, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> iface >> dest >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
    if (!(flagBits & 0x1)) continue;  // RTF_UP
    // The kernel prints the raw network-order word of a little-endian machine; byte-swap
    // back to the address's natural order.
    auto toHost = [](const std::string& hex) {
      uint32_t raw = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
      return ntohl(raw);
    };
    const uint32_t routeDest = toHost(dest), routeMask = toHost(mask);
    if ((destination & routeMask) != routeDest) continue;
    const int prefix = __builtin_popcount(routeMask);
    const long routeMetric = std::strtol(metric.c_str(), nullptr, 10);
    if (prefix > bestPrefix || (prefix == bestPrefix && routeMetric < bestMetric)) {
      best = iface;
      bestPrefix = prefix;
      bestMetric = routeMetric;
    }
  }
  return best;
}

std::optional<std::array<uint8_t, 6>> ParseHardwareAddress(const std::string& text) {
  std::array<uint8_t, 6> bytes{};
  unsigned int parts[6];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                  &parts[5], &tail) != 6)
    return std::nullopt;
  bool zero = true;
  for (int i = 0; i < 6; ++i) {
    bytes[i] = static_cast<uint8_t>(parts[i]);
    zero &= bytes[i] == 0;
  }
  if (zero) return std::nullopt;
  return bytes;
}

uint32_t SerialFromIdentity(const std::string& identity) {
  std::string hex;
  for (char c : identity) {
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    else if (c != '-') break;
    if (hex.size() == 8) break;
  }
  if (hex.size() == 8) return static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : identity) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace linuxos

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The UUID whose /dev/disk/by-uuid link names the device holding "/".
std::string RootFileSystemUuid() {
  struct stat root;
  if (::stat("/", &root) != 0) return "";
  std::error_code ec;
  for (fs::directory_iterator it("/dev/disk/by-uuid", ec), end; !ec && it != end; it.increment(ec)) {
    struct stat device;
    if (::stat(it->path().c_str(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == root.st_dev)
      return it->path().filename().string();
  }
  return "";
}

bool IsPhysicalEthernet(const std::string& iface) {
  const std::string base = "/sys/class/net/" + iface;
  std::error_code ec;
  // Virtual adapters (bridges, veth, tunnels) have no device; Bluetooth PAN sits on a bt bus.
  if (!fs::exists(base + "/device", ec)) return false;
  if (util::Trim(ReadText(base + "/type")) != "1") return false;  // ARPHRD_ETHER, Wi-Fi included
  auto device = fs::canonical(base + "/device", ec);
  return ec || device.string().find("bluetooth") == std::string::npos;
}

}  // namespace

std::string LinuxPlatform::RootVolumeIdentity() {
  std::string uuid = RootFileSystemUuid();
  if (!uuid.empty()) return uuid;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = util::Trim(ReadText(path));
    if (!id.empty()) return id;
  }
  return "";
}

std::optional<uint32_t> LinuxPlatform::VolumeSerial() {
  std::string identity = RootVolumeIdentity();
  if (identity.empty()) return std::nullopt;
  return linuxos::SerialFromIdentity(identity);
}

std::optional<std::array<uint8_t, 6>> LinuxPlatform::BestRouteAdapterAddress() {
  const uint32_t googleDns = (8u << 24) | (8u << 16) | (8u << 8) | 8u;
  std::string iface = linuxos::RouteInterface(ReadText("/proc/net/route"), googleDns);
  if (!iface.empty() && iface.find('/') == std::string::npos) {
    if (auto address = linuxos::ParseHardwareAddress(util::Trim(ReadText("/sys/class/net/" + iface + "/address"))))
      return address;
  }
  // No route (or a route through an adapter without a hardware address): the first physical
  // Ethernet or Wi-Fi adapter, in name order.
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it("/sys/class/net", ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsPhysicalEthernet(name)) continue;
    if (auto address = linuxos::ParseHardwareAddress(util::Trim(ReadText("/sys/class/net/" + name + "/address"))))
      return address;
  }
  return std::nullopt;
}

std::array<uint8_t, 16> LinuxPlatform::NewGuid() {
  std::random_device device;
  std::array<uint8_t, 16> bytes{};
  for (auto& b : bytes) b = static_cast<uint8_t>(device());
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return bytes;
}

}  // namespace platform
