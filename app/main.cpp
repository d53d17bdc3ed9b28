// brindle: the web installer. The command line is not read; every path ends with exit code 0.
#include "app/InstallerWindow.h"
#include "app/ProgramEntry.h"
#include "app/ProgramHost.h"
#include "resources/SkinArchive.h"

int main() {
  app::ProgramParts parts;
  parts.archive = resources::SkinArchive::Embedded();
  parts.createHost = &app::CreateProgramHost;
  parts.showUnsupportedSystemNotice = &app::ShowUnsupportedSystemNotice;
  parts.createMainWindow = [] { return std::make_unique<app::InstallerWindow>(); };
  return app::ProgramMain(parts);
}
