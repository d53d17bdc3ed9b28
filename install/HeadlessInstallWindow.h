// An InstallWindow without a screen: it records what the flow asks of the window, answers
// message boxes with their first button, and stands in for the finished page's start button.
// Tests and the demo drive the install flow with it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "install/InstallWindow.h"

namespace install {

class InstallFlow;

class HeadlessInstallWindow : public InstallWindow {
 public:
  struct Posted {
    int message;
    int64_t wParam;
    bool operator==(const Posted& o) const { return message == o.message && wParam == o.wParam; }
  };

  explicit HeadlessInstallWindow(std::string installPathText = "");

  // The flow whose startProduct the start button reaches (the window owns its flow).
  void SetFlow(InstallFlow* flow) { flow_ = flow; }
  // Called with a short line for everything the window is asked (the demo prints them).
  void SetNarrator(std::function<void(const std::string&)> narrator) { narrator_ = std::move(narrator); }

  void PostCustomMessage(int message, int64_t wParam) override;
  std::string InstallPathText() override;
  void SetInstallPathText(const std::string& text) override;
  void ShowRunningPage() override;
  int ShowMessageBox(int kind) override;
  void DownloadProgress(int64_t downloaded, int64_t total) override;
  void StartDownloadTimer() override;
  void ClickStartApp() override;
  bool RunLaunchWindow(const std::string& quotedProductPath, int seconds) override;
  std::string LanguageText(const std::string& page, const std::string& key) override;
  void PostClose() override;

  std::vector<Posted> messages() const;
  std::vector<int> messageIds() const;
  std::vector<int> messageBoxes() const;
  int runningPages() const;
  int closes() const;
  int startClicks() const;
  int64_t lastDownloaded() const;

  // Waits until a message with one of `ids` was posted; false on timeout.
  bool WaitForMessage(std::initializer_list<int> ids, int64_t timeoutMs) const;
  // Waits for one of the messages that end an install attempt (2944, 2945, 2948, 2949, 2950,
  // 2952).
  bool WaitForAttemptEnd(int64_t timeoutMs) const;

 private:
  void Say(const std::string& line);

  InstallFlow* flow_ = nullptr;
  std::function<void(const std::string&)> narrator_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string installPath_;
  std::vector<Posted> messages_;
  std::vector<int> boxes_;
  int runningPages_ = 0, closes_ = 0, startClicks_ = 0, lastPercent_ = -1;
  int64_t lastDownloaded_ = 0;
};

}  // namespace install
