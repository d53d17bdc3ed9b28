// The roles brindle-testserver knows by name. A helper that writes a new role adds one
// line to RoleCatalog.cpp (and its source file to CMakeLists.txt); tests construct roles
// directly and do not need the catalog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/testserver/TestServer.h"

namespace testserver {

struct RoleEntry {
  std::string name;
  std::string summary;
  std::function<std::unique_ptr<Role>()> make;
};

const std::vector<RoleEntry>& RoleCatalog();

}  // namespace testserver
