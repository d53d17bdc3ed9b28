// Construction, initialisation and the thread waits of shutdown.
#include <cstdio>

#include "config/Configure.h"
#include "config/DownloadInfoThread.h"
#include "config/LabelTree.h"
#include "config/TextRules.h"
#include "core/OsInfo.h"
#include "core/ProgramLog.h"
#include "core/Reporter.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "core/Vocabulary.h"
#include "install/EngineTransfer.h"
#include "install/InstallFlow.h"
#include "language/LanguageTable.h"
#include "language/WindowLanguage.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "telemetry/SingleUserLog.h"
#include "telemetry/report/LogUpload.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/Host.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/TabLayout.h"
#include "util/Strings.h"
#include "window/carousel/Carousel.h"
#include "window/main/InstallUIMainWnd.h"
#include "window/main/MainWndSettings.h"

namespace window {

namespace {
namespace vocab = telemetry::vocab;

// Used by GetWindowClassName when the entry prepared no class name, so an empty name gives
// "QZ_UI_Frame".
constexpr const char* kDefaultClassName = "QZ_UI_Frame";
// 600000 ms is ten minutes, the bound on each single thread wait at shutdown and in the
// destructor.
constexpr int64_t kThreadWaitMs = 600000;

// The window's labels as the product configuration reads them.
class WindowLabels : public config::LabelTree {
 public:
  // Keeps only a reference to the window; the window owns labels_, so the reference lasts as long
  // as the labels are used.
  explicit WindowLabels(const ui::Window& window) : window_(window) {}
  // A name with no control gives nullopt, while a control with empty text gives an empty string,
  // so a missing label stays distinct from an empty one.
  std::optional<std::string> FindLabelText(const std::string& name) const override {
    const ui::Control* control = window_.FindControl(name);
    if (!control) return std::nullopt;
    return control->GetText();
  }

 private:
  const ui::Window& window_;
};

// Null whenever the current reporter is not a CSingleUserLog; every caller checks before use.
telemetry::CSingleUserLog* Telemetry() { return dynamic_cast<telemetry::CSingleUserLog*>(&core::CurrentReporter()); }

}  // namespace

InstallUIMainWnd::InstallUIMainWnd(std::string windowClassName)
    : InstallUIMainWnd(std::move(windowClassName), Options{}) {}

InstallUIMainWnd::InstallUIMainWnd(std::string windowClassName, Options options)
    : windowClassName_(std::move(windowClassName)), options_(std::move(options)) {}

// Unregisters only if InitWindow registered, so telemetry stops reading ProductVersion through
// this window before it is destroyed.
InstallUIMainWnd::~InstallUIMainWnd() {
  if (registeredWithTelemetry_) {
    if (telemetry::CSingleUserLog* log = Telemetry()) log->SetMainWindow(nullptr);
  }
  // The flow's install thread works on this window: it ends before the window goes.
  flow_.reset();
  // The download-information thread holds raw pointers to configure_ and abandon_, so it is waited
  // for here, before those members are destroyed.
  downloadInfoThread_.WaitFor(kThreadWaitMs);
}

std::string InstallUIMainWnd::GetWindowClassName() const {
  return windowClassName_.empty() ? kDefaultClassName : windowClassName_;
}

bool InstallUIMainWnd::CreateMainWindow(const std::string& title) {
  // InitWindow runs as part of this creation, so all of its steps have run when this returns true.
  return Create(nullptr, kLayoutFile, GetWindowClassName(), title);
}

// Waits one after the other, each up to 600000 ms, so the worst case is twenty minutes in total.
void InstallUIMainWnd::WaitForAllThreadExit() {
  LOG(INFO) << "InstallUIMainWnd WaitForAllThreadExit";
  // A thread that never started is not waited for, as when the window was never initialised.
  if (downloadInfoThread_.started()) downloadInfoThread_.WaitFor(kThreadWaitMs);
  if (flow_) flow_->WaitForInstallThread(kThreadWaitMs);
}

bool InstallUIMainWnd::WaitForDownloadInfoThread(int64_t timeoutMs) {
  // Returns true when the thread never started, since there is nothing left to wait for.
  return !downloadInfoThread_.started() || downloadInfoThread_.WaitFor(timeoutMs);
}

// The step order matters: controls are found before the carousel and language use them, the labels
// are read before configure_ is built from their ids, and configure_, abandon_, labels_ and
// languageIndex_ all exist before SetUpLogging builds the install flow on them.
void InstallUIMainWnd::InitWindow() {
  // 1. The current window of the process (telemetry reads the product version through it).
  if (telemetry::CSingleUserLog* log = Telemetry()) {
    // Registered first, before configure_ exists, which is why ProductVersion checks configure_
    // for null.
    log->SetMainWindow(this);
    registeredWithTelemetry_ = true;
  }
  // Start of the time reported in step 16, in host milliseconds.
  initTickMs_ = GetHost()->NowMs();
  // 2.-4. The carousel counts its frames and finds its picture area and dots.
  packageSize_ = 0;
  FindControls();
  carousel_ = std::make_unique<wnd::Carousel>(*this, kCarouselAreaName);
  language_ = std::make_unique<language::WindowLanguage>(*this);
  SetFailureControlsVisible(false);
  // 5.
  ReadConfigurationLabels();
  // 6. The product configuration, with its defaults from the labels.
  configure_ = std::make_unique<config::CConfigure>(downloaderId_, languageId_, siteId_);
  // The same label reader fills the configuration defaults now and is handed to the install flow
  // later.
  labels_ = std::make_unique<WindowLabels>(*this);
  configure_->loadFromLabels(*labels_, false);
  abandon_ = std::make_unique<config::AbandonFlag>();
  // 7. The run stamp and the default install path.
  runStamp_ = telemetry::report::LocalTimeStamp();
  // For a Program Files folder of "C:/Program Files" this gives "C:/Program Files/Brindle".
  defaultInstallPath_ = platform::Platform::Current().ProgramFilesFolder() + "/" + kProductName;
  SetPathEditText(defaultInstallPath_);
  // 8. The download folder and the log beside the package.
  languageIndex_ = language::IndexForLangId(platform::Platform::Current().UserUiLanguage());
  SetUpLogging();
  // 9.
  StartDownloadInfoThread();
  // 10.-13.
  LogStartFacts();
  RecordLaunch();
  RecordMachineOnce();
  // 14.
  SetIcon(kIconImage);
  // 15.
  ApplyInitialLanguage();
  // Starts collapsed at 650 by 360; the panels open it to 560.
  ResizeKeepingTopLeft(kCollapsedHeight);
  // 16.
  core::CurrentReporter().AddEvent(vocab::category::kOther, vocab::action::kClickToShowTime,
                                   std::to_string(GetHost()->NowMs() - initTickMs_).c_str(), false);
  // 17.
  if (core::Settings::AutoRun()) SetTimer(kTimerAutoInstall, 2000);
}

// CloseStep reads mainTab_, progress_ and pageLayout_ without checking them, so the layout must
// provide those three controls.
void InstallUIMainWnd::FindControls() {
  closeBtn_ = Find<ui::Button>("closebtn");
  minBtn_ = Find<ui::Button>("minbtn");
  mainTab_ = Find<ui::TabLayout>("main_tablayout");
  pathEdit_ = Find<ui::Edit>(kPathEditName);
  progress_ = Find<ui::Progress>("install_progress");
  installLabel_ = FindControl("install_label");
  spaceNeed_ = FindControl("space_need");
  spaceFree_ = FindControl("space_free");
  installSetting_ = Find<ui::Button>("install_setting");
  licenseLink_ = FindControl("license_link");
  licenseCheckBox_ = Find<ui::CheckBox>("license_checkbox");
  agreeImprovementCheckBox_ = Find<ui::CheckBox>("agree_improvement_checkbox");
  setLayout_ = Find<ui::TabLayout>("set_layout");
  pageLayout_ = Find<ui::TabLayout>("page_layout");
  installBtn_ = Find<ui::Button>("install_btn");
  licenseText_ = FindControl("license_text");
  licenseTextLayout_ = FindControl("license_text_layout");
  languageCombo_ = Find<ui::Combo>("language_combox");
  selectLanguageText_ = FindControl("select_language_text");
  installPathText_ = FindControl("install_path_text");
  browserBtn_ = Find<ui::Button>("browser_btn");
  carouselArea_ = FindControl(kCarouselAreaName);
  backgroundLayout_ = FindControl("backgroudlayout");
  textFailRetry_ = FindControl("text_fail_retry");
  textFailAdvice_ = FindControl("text_fail_advice");
  imgWarning_ = FindControl("img_warning");
  startApp_ = Find<ui::Button>("start_app");
  textStartShortcut_ = FindControl("text_startshortcut");
}

void InstallUIMainWnd::ReadConfigurationLabels() {
  // A missing control reads as an empty string, the same as a control with no text.
  auto text = [this](const char* name) {
    const ui::Control* control = FindControl(name);
    return control ? control->GetText() : std::string();
  };
  auto number = [&](const char* name) { return config::LeadingInt(text(name)); };
  downloaderId_ = number("Downloader_id");
  siteId_ = number("Site_id");
  languageId_ = number("Language_id");
  gifDuration_ = number("Gif_duration");
  needStartFlag_ = number("NeedStart_flag");
  adminFlag_ = number("admin_flag");
  softwareName_ = text("Software_name");
  extraDownloadUrl_ = text("Extra_download_url");
  // MainPid is read by the entry for telemetry; the window has no use for it.
}

// Builds the install flow as well as the log, so it must run after configure_, abandon_ and
// labels_ exist.
void InstallUIMainWnd::SetUpLogging() {
  install::InstallFlowOptions flowOptions;
  flowOptions.languageIndex = languageIndex_;
  flowOptions.runStamp = runStamp_;
  flowOptions.releaseInstanceMutex = options_.releaseInstanceMutex;
  install::PackageTransfer* transfer = options_.transfer;
  // A given transfer is only borrowed; otherwise ownTransfer_ owns the engine, and being declared
  // before flow_ it is destroyed after the flow that uses it.
  if (!transfer) {
    ownTransfer_ = std::make_unique<install::EngineTransfer>();
    transfer = ownTransfer_.get();
  }
  // The flow prepares the download folder as it is made.
  flow_ = std::make_unique<install::InstallFlow>(*this, *configure_, *abandon_, *labels_, *transfer, flowOptions);
  std::string logName = flow_->getPackageFileName(false);
  // Drops the last four characters, so "BrindleSetup.exe" becomes "BrindleSetup" and the log is
  // "<download folder>/BrindleSetup.log"; names shorter than four are kept whole.
  if (logName.size() >= 4) logName.resize(logName.size() - 4);
  logFilePath_ = flow_->downloadFolder() + "/" + logName + ".log";
  // The reporter and the program log share this file, which OnClose uploads by its file name.
  core::CurrentReporter().SetLogFilePath(logFilePath_);
  core::ConfigureProgramLog(logFilePath_);
}

void InstallUIMainWnd::StartDownloadInfoThread() {
  config::CConfigure* configure = configure_.get();
  config::AbandonFlag* abandon = abandon_.get();
  // Captures only the two raw pointers, not this, so the thread never touches the window or its
  // controls.
  downloadInfoThread_ =
      util::TimedThread([configure, abandon] { config::AsyncGetCbsInfoThreadFunc(*configure, *abandon); });
}

void InstallUIMainWnd::LogStartFacts() {
  platform::Platform& os = platform::Platform::Current();
  LOG(INFO) << " Downloader version: " << core::GetFileVersionText(os.OwnExecutablePath())
            << ", 64Bit: " << (core::IsWow64() ? "True" : "False");
  const ui::Size screen = GetHost()->ScreenSize();
  LOG(INFO) << " Screen: " << screen.width << "*" << screen.height;
  LOG(INFO) << " Request For Product Config -- " << "[Downloader Id]: " << downloaderId_
            << " [Site Id]: " << siteId_ << " [Language Id]: " << languageId_;
}

void InstallUIMainWnd::RecordLaunch() {
  core::Reporter& report = core::CurrentReporter();
  report.AddEvent(vocab::category::kCrashRate, vocab::action::kStart, "", false);
  report.AddUserLog_funnel(vocab::category::kCorePublicModule, vocab::action::kStart, 0, vocab::label::kNull,
                           vocab::label::kNull, vocab::eventType::kKeypoint, false, false);
}

// The machine facts go out once per machine: an empty GA_PC value sends them and then writes "1",
// so later runs skip them; the launch events after the block go out on every run.
void InstallUIMainWnd::RecordMachineOnce() {
  core::Reporter& report = core::CurrentReporter();
  const std::string key = std::string("SOFTWARE\\") + core::Settings::Get(kGaPcMakerKey) + "\\Downloader2.5.0";
  if (core::ReadRegString(key, "GA_PC").empty()) {
    float version = 0;
    const std::string os = core::GetOsVersionName(&version) + (core::IsWow64() ? " 64bit" : " 32bit");
    report.AddEvent(vocab::category::kPC, vocab::action::kSysOS, os.c_str(), false);
    report.AddEvent(vocab::category::kPC, vocab::action::kSysLanguage, core::GetUILanguageName().c_str(), false);
    const ui::Size screen = GetHost()->ScreenSize();
    report.AddEvent(vocab::category::kPC, vocab::action::kSysScreenResolution,
                    util::Format("%d*%d", screen.width, screen.height).c_str(), false);
    core::WriteRegString(key, "GA_PC", "1");
  }
  report.AddEvent(vocab::category::kDownload, vocab::action::kGa4Launch, "", false);
  // Three funnel events in fixed order: core function start at step 0, launch at step 1, core
  // function end at step 0.
  for (const auto& [action, step] : {std::pair{vocab::action::kCoreFuncStart, 0}, std::pair{vocab::action::kLaunch, 1},
                                     std::pair{vocab::action::kCoreFuncEnd, 0}})
    report.AddUserLog_funnel(vocab::category::kDownload, action, step, vocab::label::kNull,
                             vocab::coreFunc::kBeforeDownload, vocab::eventType::kCoreFunc, false, false);
}

// May be called from any thread, and before step 6 of InitWindow, so an absent configuration gives
// an empty version.
std::string InstallUIMainWnd::ProductVersion() const {
  return configure_ ? configure_->softwareVersion() : std::string();
}

// Both are false until SetUpLogging has made the flow.
bool InstallUIMainWnd::retry() const { return flow_ && flow_->retry(); }
bool InstallUIMainWnd::productStarted() const { return flow_ && flow_->launched(); }

// The label that tells a first attempt apart from a retry in telemetry events.
std::string InstallUIMainWnd::FirstOrRetry() const { return retry() ? vocab::label::kRetry : vocab::label::kFirst; }

}  // namespace window
