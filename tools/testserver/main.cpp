// brindle-testserver: the project's test server as a program, for the demo and by hand.
//
//   brindle-testserver [--host H] [--port N] [--https] [--ca-out FILE] [--log FILE]
//                      [--port-file FILE] [--funnel-dir DIR] [--role NAME]... [--set ROLE.KEY=VALUE]...
//
// Without --role every known role is installed. It prints "listening on URL" and serves
// until SIGINT or SIGTERM. With --funnel-dir the collector and ga4 roles keep what they
// receive there, a file per installer run (FunnelJournal.h; brindle-funnel shows one).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/FunnelJournal.h"
#include "tools/testserver/RoleCatalog.h"
#include "tools/testserver/TestServer.h"

namespace {

// Written only by the signal handler and polled by the main loop below; volatile sig_atomic_t is
// the type a handler may set.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: brindle-testserver [--host H] [--port N] [--https] [--ca-out FILE] [--log FILE]\n"
               "                          [--port-file FILE] [--funnel-dir DIR] [--role NAME]...\n"
               "                          [--set ROLE.KEY=VALUE]...\n"
               "roles:\n");
  for (const auto& entry : testserver::RoleCatalog())
    std::fprintf(stderr, "  %-16s %s\n", entry.name.c_str(), entry.summary.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testserver::ServerOptions options;
  std::vector<std::string> roles, sets;
  std::string caOut, portFile, funnelDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the value it returns, so an option's value is not read again as an option.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* value = nullptr;
    if (arg == "--https") {
      options.https = true;
    } else if (arg == "--help" || arg == "-h") {
      return Usage();
    } else if ((value = next()) == nullptr) {
      return Usage();
    } else if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      // atoi yields 0 for text that is not a number, which asks for an ephemeral port.
      options.port = std::atoi(value);
    } else if (arg == "--log") {
      options.logPath = value;
    } else if (arg == "--ca-out") {
      caOut = value;
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--funnel-dir") {
      funnelDir = value;
    } else if (arg == "--role") {
      roles.push_back(value);
    } else if (arg == "--set") {
      sets.push_back(value);
    } else {
      return Usage();
    }
  }

  testserver::TestServer server(options);
  for (const auto& entry : testserver::RoleCatalog()) {
    // Role names not in the catalog are silently ignored; an empty --role list installs all of
    // them.
    if (!roles.empty() && std::find(roles.begin(), roles.end(), entry.name) == roles.end()) continue;
    server.AddRole(entry.make());
  }
  for (const std::string& set : sets) {
    auto dot = set.find('.');
    auto eq = set.find('=');
    testserver::Role* role = dot == std::string::npos ? nullptr : server.FindRole(set.substr(0, dot));
    // For "package-host.delay=5" the role is the text before the first dot, the key lies between
    // it and the first '=', and the value is the rest; an '=' before the dot, as in "a=b.c", is
    // rejected.
    if (!role || eq == std::string::npos || eq < dot ||
        !role->Configure(set.substr(dot + 1, eq - dot - 1), set.substr(eq + 1))) {
      std::fprintf(stderr, "brindle-testserver: cannot apply --set %s\n", set.c_str());
      return 2;
    }
  }
  if (!funnelDir.empty()) {
    auto journal = std::make_shared<testserver::FunnelJournal>(funnelDir);
    if (!journal->Open()) return 1;
    // One journal is shared by both roles; roles that were not installed or are not ServiceRole
    // instances are skipped by the dynamic_cast.
    for (const char* name : {testserver::CollectorRole::kName, testserver::Ga4Role::kName})
      if (auto* role = dynamic_cast<testserver::ServiceRole*>(server.FindRole(name))) role->SetJournal(journal);
  }
  if (!server.Start()) return 1;
  if (!caOut.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(server.CaBundlePath(), caOut, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "brindle-testserver: cannot write %s\n", caOut.c_str());
      return 1;
    }
  }
  // Written after Start so an ephemeral port is already known; the temporary stream is closed at
  // the end of the statement.
  if (!portFile.empty()) std::ofstream(portFile) << server.Port() << "\n";
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  // Flushed so a parent reading stdout through a pipe sees the URL line at once rather than when
  // the buffer fills.
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) server.SleepUnlessStopping(200);
  server.Stop();
  return 0;
}
