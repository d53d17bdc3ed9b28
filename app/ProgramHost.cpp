/*
 * Takes the default host but returns null for a headless one unless AutoRun is set; the entry then
 * prints its display message.
 */
#include "app/ProgramHost.h"

#include "core/Settings.h"
#include "ui/host/HostFactory.h"

namespace app {

std::unique_ptr<ui::Host> CreateProgramHost() {
  std::unique_ptr<ui::Host> host = ui::CreateDefaultHost();
  if (host->IsHeadless() && !core::Settings::AutoRun()) return nullptr;
  return host;
}

}  // namespace app
