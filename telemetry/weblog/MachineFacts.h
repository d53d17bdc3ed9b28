// The facts WebLog puts on its reports, from the platform layer. Every fact degrades to its
// empty form (or "unknown OperatingSystem.") instead of failing the report; nothing is logged.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace telemetry::weblog {

// MD5 of the root volume's identity (the text between "{" and "}" when braces are present),
// 32 lower-case hex digits; "" when the identity cannot be had.
std::string MachineUid(platform::Platform& platform);
// A fresh GUID as "%08X%04X%04x%02X...%02X" (third group lower case), 32 characters.
std::string NewSessionId(platform::Platform& platform);
// OS name by version (Windows facts) or the distribution's name, then " x64" or " x32".
std::string OsVersionText(const platform::OsFacts& facts);
// Volume serial of the system drive as "%X"; "" when unreadable.
std::string VolumeSerialText(platform::Platform& platform);
// Hardware address of the adapter that routes to the internet, "%02X" x 6; "" when none.
std::string AdapterAddressText(platform::Platform& platform);
// The GA4 client id: volume serial text followed by the adapter address.
std::string ClientId(platform::Platform& platform);

}  // namespace telemetry::weblog
