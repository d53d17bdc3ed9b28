// Pure helpers behind the machine facts, apart so that tests can feed them any input.
#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>

namespace platform::linuxos {

// The interface of /proc/net/route text that the kernel would use towards the IPv4 address
// `destination` (host byte order): the longest matching prefix, then the lowest metric.
// Empty when no route matches.
std::string RouteInterface(const std::string& procNetRoute, uint32_t destination);

// "aa:bb:cc:dd:ee:ff" -> six bytes; nullopt for other forms and for the all-zero address.
std::optional<std::array<uint8_t, 6>> ParseHardwareAddress(const std::string& text);

// A 32-bit volume serial from a file-system UUID or machine id: its first eight hex digits
// (a FAT "1234-ABCD" id is its serial), else a hash of the text.
uint32_t SerialFromIdentity(const std::string& identity);

}  // namespace platform::linuxos
