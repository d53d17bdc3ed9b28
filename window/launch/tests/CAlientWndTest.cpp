// The waiting window on the headless host: its frames on the test clock, its stay after a
// real product process started, and a failed start (DL019, the shortcut message, closing).
#include "window/launch/CAlientWnd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/RecordingReporter.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "window/testing/WindowTest.h"

namespace wnd {
namespace {

// The real platform, with the plain system message recorded instead of written out.
class MessageRecorder : public platform::PlatformWrapper {
 public:
  MessageRecorder() : PlatformWrapper(&platform::Platform::Current()) {}
  void ShowSystemMessage(const std::string& title, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(title + "|" + text);
  }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

class CAlientWndTest : public testing::WindowTest {
 protected:
  // An executable product that leaves a mark when it runs.
  std::string MakeProduct() {
    std::string folder = testsupport::MakeTempDir("product");
    marker_ = folder + "/started";
    std::string exe = folder + "/brindle";
    testsupport::WriteFile(exe, "#!/bin/sh\ntouch '" + marker_ + "'\n");
    chmod(exe.c_str(), 0755);
    return "\"" + exe + "\"";
  }

  // Runs the window modally. The test clock stands still until the worker's outcome has
  // arrived (the stay timer is set, or the window closed), so times are exact.
  struct Result {
    int64_t startedAt = -1;
    int64_t closedAt = -1;
  };
  Result Run(const std::string& quotedPath, int seconds) {
    Result result;
    bool outcome = false;
    auto* window = new CAlientWnd(1, quotedPath, "Brindle", seconds, 0);
    EXPECT_TRUE(window->CreateWnd());
    EXPECT_EQ(window->Title(), "Brindle");
    EXPECT_EQ(window->ClassName(), "CALIENTWND_UI_Frame");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    host_.SetIdleHook([&] {
      if (outcome) return false;
      if (window->HasTimer(CAlientWnd::kStayTimer)) {
        outcome = true;
        return false;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    });
    result.startedAt = host_.NowMs();
    window->RunModal();
    result.closedAt = host_.NowMs();
    host_.SetIdleHook(nullptr);
    return result;
  }

  std::string marker_;
  core::testing::RecordingReporter reporter_;
};

TEST_F(CAlientWndTest, TwentyOneFramesInOrderEveryFiftyMilliseconds) {
  auto* window = new CAlientWnd(1, MakeProduct(), "Brindle", 30, 0);
  ASSERT_TRUE(window->CreateWnd());
  window->ShowWindow(true);
  ui::Control* fore = window->FindControl("foreImage");
  const int first = CAlientWnd::FrameCounter();
  std::vector<std::string> seen, expected;
  std::string previous = fore->BkImageText();
  for (int i = 0; i < 2 * CAlientWnd::kFrameCount; ++i) {
    host_.AdvanceClock(CAlientWnd::kFrameMs - 1);
    EXPECT_EQ(fore->BkImageText(), previous) << "frame " << i << " came early";
    host_.AdvanceClock(1);
    previous = fore->BkImageText();
    seen.push_back(previous);
    char name[32];
    std::snprintf(name, sizeof name, "skin/gif/bg%02d.png", (first + i) % CAlientWnd::kFrameCount);
    expected.push_back(name);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(CAlientWnd::FrameCounter(), first + 2 * CAlientWnd::kFrameCount);
  // Every frame is a picture of the skin.
  for (int i = 0; i < CAlientWnd::kFrameCount; ++i) EXPECT_NE(window->Images().Get(expected[i]), nullptr);
  window->Close(0);
  host_.RunPending();  // closes; the window waits for its worker and deletes itself
}

TEST_F(CAlientWndTest, StaysTheConfiguredSecondsAfterTheProductStarted) {
  Result result = Run(MakeProduct(), 3);
  EXPECT_EQ(result.closedAt - result.startedAt, 3000);
  // The product really ran (its process may still be finishing).
  for (int i = 0; i < 2000 && access(marker_.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(access(marker_.c_str(), F_OK), 0);
  EXPECT_EQ(reporter_.events(), std::vector<std::string>{});
}

TEST_F(CAlientWndTest, FailedStartRecordsTellsTheUserAndCloses) {
  MessageRecorder recorder;
  platform::ScopedPlatform scoped(&recorder);
  Result result = Run("\"" + testsupport::SandboxDir() + "/no/such/product\"", 3);
  EXPECT_EQ(result.closedAt, result.startedAt);  // no stay
  std::vector<std::string> events = reporter_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "Other/FlowError/DL019"), events.end());
  EXPECT_EQ(recorder.messages(),
            std::vector<std::string>{"|After the program is installed, please click the Brindle shortcut on the "
                                     "desktop to launch the program."});
}

}  // namespace
}  // namespace wnd
