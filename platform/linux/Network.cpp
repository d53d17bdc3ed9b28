/*
 * Decides whether networking counts as available. IsNetworkAlive is true when some non-loopback
 * interface is up and running with a routable address. Failing that, it is true when the given
 * URL's host resolves to this machine, so a local server still counts. HostOf cuts the host out of
 * a URL, and the address helpers check the sockaddr family before each cast.
 */
#include "platform/linux/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

#include "platform/linux/LinuxPlatform.h"

namespace platform {

namespace linuxos {

namespace {

bool IsLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&a)) return a.s6_addr[12] == 127;
  }
  return false;
}

bool IsLinkLocal(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 16) == 0xA9FE;  // 169.254/16
  if (address->sa_family == AF_INET6)
    return IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return false;
}

// Compares addresses only, ignoring port and IPv6 scope. A v4-mapped IPv6 result never equals an
// interface's plain IPv4 address, because the families differ.
bool SameAddress(const sockaddr* a, const sockaddr* b) {
  if (a->sa_family != b->sa_family) return false;
  if (a->sa_family == AF_INET)
    return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
  if (a->sa_family == AF_INET6)
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

}  // namespace

std::string HostOf(const std::string& urlOrHost) {
  std::string rest = urlOrHost;
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  size_t at = rest.rfind('@');
  if (at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    // An unclosed bracket yields "", which HostIsThisMachine treats as not local.
    return close == std::string::npos ? "" : rest.substr(1, close - 1);
  }
  // One ":" separates a port; more than one is a bare IPv6 address.
  size_t colon = rest.find(':');
  // "h:80" becomes "h", while "::1" has a second colon and stays whole.
  if (colon != std::string::npos && rest.find(':', colon + 1) == std::string::npos) rest.resize(colon);
  return rest;
}

bool HostIsThisMachine(const std::string& urlOrHost) {
  const std::string host = HostOf(urlOrHost);
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* resolved = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &resolved) != 0) return false;
  ifaddrs* interfaces = nullptr;
  ::getifaddrs(&interfaces);
  bool local = false;
  for (addrinfo* a = resolved; a && !local; a = a->ai_next) {
    if (IsLoopback(a->ai_addr)) local = true;
    for (ifaddrs* i = interfaces; i && !local; i = i->ifa_next)
      local = i->ifa_addr && SameAddress(a->ai_addr, i->ifa_addr);
  }
  if (interfaces) ::freeifaddrs(interfaces);
  ::freeaddrinfo(resolved);
  return local;
}

bool AnyExternalInterfaceUp() {
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return false;
  bool up = false;
  for (ifaddrs* i = interfaces; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    if (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6) continue;
    // A link-local address leaves up false, so the loop keeps looking at later entries instead of
    // stopping.
    up = !IsLinkLocal(i->ifa_addr);
  }
  ::freeifaddrs(interfaces);
  return up;
}

}  // namespace linuxos

bool LinuxPlatform::IsNetworkAlive(const std::string& urlOrHost) {
  // The short-circuit means the name is resolved only when no external interface is up.
  return linuxos::AnyExternalInterfaceUp() || linuxos::HostIsThisMachine(urlOrHost);
}

}  // namespace platform
