/*
 * Holds stranded workers and their tasks in one process-wide vector behind a mutex that every
 * public call takes. Keep reaps before adding, so the vector holds only workers still running plus
 * the new one.
 */
#include "download/StrandedWorkers.h"

#include <mutex>
#include <utility>
#include <vector>

#include "download/CTask.h"
#include "download/CThread.h"

namespace download {

namespace {

struct Stranded {
  std::unique_ptr<CThread> worker;
  std::unique_ptr<CTask> task;
};

struct Registry {
  std::mutex mutex;
  std::vector<Stranded> entries;

  void Reap() {
    std::vector<Stranded> keep;
    // An entry whose worker is null is dropped too, which frees its task at once.
    for (Stranded& s : entries)
      if (s.worker && !s.worker->exited()) keep.push_back(std::move(s));
    entries.swap(keep);
  }
};

// Never destroyed: at process exit a stranded thread may still be running.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void StrandedWorkers::Keep(std::unique_ptr<CThread> worker, std::unique_ptr<CTask> task) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.Reap();
  registry.entries.push_back(Stranded{std::move(worker), std::move(task)});
}

void StrandedWorkers::Reap() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.Reap();
}

size_t StrandedWorkers::Running() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  size_t running = 0;
  // The bool adds as 0 or 1.
  for (const Stranded& s : registry.entries) running += s.worker && !s.worker->exited();
  return running;
}

}  // namespace download
