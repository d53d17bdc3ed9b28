// Helpers behind IsNetworkAlive, apart so that tests can reach them.
#pragma once

#include <string>

namespace platform::linuxos {

// The host part of a URL or of "host[:port]" ("http://[::1]:8080/x" -> "::1").
std::string HostOf(const std::string& urlOrHost);

// True when the host resolves to an address of this machine (loopback or an address of one
// of its interfaces). Only names that resolve without the network (numeric, /etc/hosts, the
// local resolver's cache) are expected here, as it is asked when no interface is up.
bool HostIsThisMachine(const std::string& urlOrHost);

// True when a non-loopback interface is up and running with a routable (not link-local)
// address.
bool AnyExternalInterfaceUp();

}  // namespace platform::linuxos
