// A platform for tests that start the installed product: the process list without zombies.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"

namespace install::testing {

// The products these tests start end at once but stay zombies of this test process (the
// real installer exits right after starting one), and the process list still shows a zombie
// by its short name. Entries without a readable image are left out, so a finished product
// of one test does not count as running in the next.
class WithoutZombies : public platform::PlatformWrapper {
 public:
  WithoutZombies() : PlatformWrapper(&platform::Platform::Current()) {}
  std::optional<std::vector<platform::ProcessEntry>> ProcessList() override {
    auto list = target()->ProcessList();
    if (list)
      list->erase(std::remove_if(list->begin(), list->end(), [](const auto& p) { return p.imagePath.empty(); }),
                  list->end());
    return list;
  }
};

}  // namespace install::testing
