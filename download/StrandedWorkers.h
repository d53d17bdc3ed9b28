// Workers that did not end within every wait of their download (a hung file system can
// hold a write for ever), kept alive with the task they hold until their threads end, so the
// download that gave up on them can free everything else and a later one can start. Kept
// process-wide; entries whose threads have ended are freed whenever another is kept.
#pragma once

#include <cstddef>
#include <memory>

class CTask;
class CThread;

namespace download {

class StrandedWorkers {
 public:
  // Takes the worker and its task (either may be null).
  static void Keep(std::unique_ptr<CThread> worker, std::unique_ptr<CTask> task);
  // Kept workers whose threads are still running.
  static size_t Running();
  // Frees the kept workers whose threads have ended (and so their hold on the local file).
  static void Reap();
};

}  // namespace download
