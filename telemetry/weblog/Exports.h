// The functions the program exports for the analytics library, under undecorated C names.
// An executable that links them must export its dynamic symbols (CMake ENABLE_EXPORTS) for
// them to be visible to a loader.
#pragma once

#include <cstdint>

namespace telemetry::weblog {
class WebLog;
}

extern "C" {
// A new WebLog, or null when memory ran out.
__attribute__((visibility("default"))) telemetry::weblog::WebLog* CreateExportObj();
// Destroys the object; null is ignored.
__attribute__((visibility("default"))) void DestroyExportObj(telemetry::weblog::WebLog* object);
// Starts the older usage report on a thread of its own and returns 0 at once. The user query
// it depends on has no service in this program, so after three empty answers it sends nothing.
__attribute__((visibility("default"))) int NSISLog(int32_t a, int32_t b, int32_t c, int32_t d);
}
