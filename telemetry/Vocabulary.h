// The vocabulary of every report the installer makes: categories, funnel core functions,
// event actions, labels, pair keys and the flow error codes. Every subsystem reports through
// core::CurrentReporter() using these names, so a collector query never depends on a typo.
//
// Funnel events (AddUserLog_funnel) name a core function and its steps; the same text may be
// both a core function and an action ("Downloading"), and some GA4 actions share their text
// with funnel actions ("Md5CheckStart"): there is one constant per text.
#pragma once

#include "core/Settings.h"

#ifndef BRINDLE_INSTALL_START_ACTION
#define BRINDLE_INSTALL_START_ACTION "4.InstallStart"
#endif

namespace telemetry::vocab {

// ---- categories --------------------------------------------------------------------------
namespace category {
inline constexpr const char* kDownload = "Download";
inline constexpr const char* kCorePublicModule = "CorePublicModule";
inline constexpr const char* kErrorReporting = "ErrorReporting";
inline constexpr const char* kOther = "Other";
inline constexpr const char* kCrashRate = "CrashRate";
inline constexpr const char* kPC = "PC";
}  // namespace category

// ---- funnel: event types, core functions, labels ------------------------------------------
namespace eventType {
inline constexpr const char* kCoreFunc = "CoreFuncEvent";
inline constexpr const char* kKeypoint = "Keypoint";
}  // namespace eventType

// Core function names; a funnel core-function event carries label "null" and kit false.
namespace coreFunc {
inline constexpr const char* kBeforeDownload = "BeforeDownload";
inline constexpr const char* kDownloading = "Downloading";
inline constexpr const char* kMd5Check = "Md5Check";
inline constexpr const char* kInstalling = "Installing";
inline constexpr const char* kStarting = "Starting";
inline constexpr const char* kFlowError = "FlowError";
}  // namespace coreFunc

namespace label {
inline constexpr const char* kNull = "null";  // funnel label and the key point "Start"'s core function
inline constexpr const char* kFirst = "First";
inline constexpr const char* kRetry = "Retry";  // once the user clicked try again
}  // namespace label

// ---- actions -----------------------------------------------------------------------------
namespace action {
// funnel core-function steps (category "Download", event type "CoreFuncEvent")
inline constexpr const char* kCoreFuncStart = "CoreFuncStart";  // step 0
inline constexpr const char* kCoreFuncEnd = "CoreFuncEnd";      // step 0
inline constexpr const char* kLaunch = "Launch";                // BeforeDownload 1
inline constexpr const char* kDownStart = "DownStart";          // Downloading 1
inline constexpr const char* kDownloading = "Downloading";      // Downloading 2
inline constexpr const char* kDownFinsh = "DownFinsh";          // Downloading 3
inline constexpr const char* kMd5CheckStart = "Md5CheckStart";  // Md5Check 1; also a GA4 step
inline constexpr const char* kMd5CheckFinsh = "Md5CheckFinsh";  // Md5Check 2; also a GA4 step
inline constexpr const char* kProgramInstall = "ProgramInstall";  // Installing 1
inline constexpr const char* kProgramFinsh = "ProgramFinsh";      // Installing 2
inline constexpr const char* kProgramLaunch = "ProgramLaunch";    // Starting 1
inline constexpr const char* kStartWindow = "StartWindow";        // Starting 2

// key points (category "CorePublicModule", event type "Keypoint", step 0) and CrashRate hits
inline constexpr const char* kStart = "Start";
inline constexpr const char* kClose = "Close";  // key point: wait; CrashRate: wait

// extended funnel events (AddUserLog_funnelPair, wait false, kit false)
inline constexpr const char* kDownloadConfigReady = "DownloadConfigReady";
inline constexpr const char* kDownloadEnvReady = "DownloadEnvReady";
inline constexpr const char* kResumUpload = "ResumUpload";
inline constexpr const char* kSliceDownloadStart = "SliceDownloadStart";
inline constexpr const char* kSliceDownloading = "SliceDownloading";
inline constexpr const char* kDownloadSuccess = "DownloadSuccess";
inline constexpr const char* kError = "Error";  // category "ErrorReporting"

// GA4 funnel steps (AddEvent, category "Download")
inline constexpr const char* kGa4Launch = "1.Launch";
inline constexpr const char* kGa4DownStart = "2.DownStart";
inline constexpr const char* kStartTimeDate = "StartTimeDate";
inline constexpr const char* kStartTimeHour = "StartTimeHour";
inline constexpr const char* kGa4CdnStatus = "3.CDNStatus";
inline constexpr const char* kGa4Downloading = "3.Downloading...";
inline constexpr const char* kGa4ProgramInstall = "5.ProgramInstall";
inline constexpr const char* kGa4ProgramFinsh = "6.ProgramFinsh";
inline constexpr const char* kGa4ProgramLaunch = "7.ProgramLaunch";
inline constexpr const char* kGa4DownFail = "8.DownFail";
inline constexpr const char* kGa4ClickTryAgain = "8-1.ClickTryAgain";
inline constexpr const char* kGa4ClickInstallLink = "8-2.ClickInstallLink";
inline constexpr const char* kGa4StartWindow = "9.StartWindow";

// other GA4 events (AddEvent)
inline constexpr const char* kSysOS = "SysOS";                              // PC
inline constexpr const char* kSysLanguage = "SysLanguage";                  // PC
inline constexpr const char* kSysScreenResolution = "SysScreenResolution";  // PC, "%d*%d"
inline constexpr const char* kClickToShowTime = "ClickToShowTime";
inline constexpr const char* kSetLanguage = "SetLanguage";
inline constexpr const char* kSetPath = "SetPath";
inline constexpr const char* kPackageSize = "PackageSize";  // "%.2fMB"
inline constexpr const char* kSyncGetCbsTime = "SyncGetCbsTime";
inline constexpr const char* kAsyncGetCbsTime = "AsyncGetCbsTime";
inline constexpr const char* kDownload = "Download";  // the five size-probe results joined by "/"
inline constexpr const char* kOpenFileErrCode = "OpenFileErrCode";
inline constexpr const char* kCDNInfor = "CDNInfor";
inline constexpr const char* kMDownloadTime = "MDownloadTime";
inline constexpr const char* kDownloadTime = "DownloadTime";
inline constexpr const char* kDownloadSpeed = "DownloadSpeed";  // "%.2fMB/s"
inline constexpr const char* kDownErrorCode = "DownErrorCode";  // "error_%d"
inline constexpr const char* kMMD5CheckTime = "MMD5CheckTime";
inline constexpr const char* kMD5CheckTime = "MD5CheckTime";
inline constexpr const char* kNoEnoughSpace = "NoEnoughSpace";  // "download_"/"install_" + size
inline constexpr const char* kProcessNeedRestartSign = "ProcessNeedRestartSign";
inline constexpr const char* kMInstallTime = "MInstallTime";
inline constexpr const char* kInstallTime = "InstallTime";
inline constexpr const char* kProductVersion = "ProductVersion";
inline constexpr const char* kStartWindowError = "StartWindowError";
inline constexpr const char* k32bitStartupForbided = "32bitStartupForbided";  // wait
inline constexpr const char* kFlowError = "FlowError";  // label: a flow error code below
}  // namespace action

// The fourth GA4 funnel step (checks passed, installation next): its action text is a
// setting; read it with core::Settings::Get(vocab::kInstallStartAction).
inline const ::core::SettingKey kInstallStartAction{"Telemetry", "InstallStartAction",
                                                    BRINDLE_INSTALL_START_ACTION};

// ---- pair keys of extended funnel events ---------------------------------------------------
namespace key {
inline constexpr const char* kDefaultConfig = "default_config";  // "1" loaded from file, "0" server
inline constexpr const char* kMainErrorType = "MainErrorType";
inline constexpr const char* kNone = "";  // events that carry no pair
}  // namespace key

// ---- close labels of "CrashRate"/"Close" -----------------------------------------------------
namespace closeLabel {
inline constexpr const char* k01 = "close01";
inline constexpr const char* k02 = "close02";
inline constexpr const char* k03 = "close03";
inline constexpr const char* k04 = "close04";
inline constexpr const char* k05 = "close05";
inline constexpr const char* k06 = "close06";
inline constexpr const char* k07 = "close07";
}  // namespace closeLabel

// ---- flow error codes: AddEvent(category::kOther, action::kFlowError, code, false) ----------
namespace flow {
inline constexpr const char* kConfigRequestTimedOut = "DL002";     // transfer result 28
inline constexpr const char* kConfigHostUnresolved = "DL003";      // transfer result 6
inline constexpr const char* kNotEnoughDiskSpace = "DL008";        // download or installation
inline constexpr const char* kInstallFolderMissing = "DL009";      // absent after creation
inline constexpr const char* kNoNetwork = "DL010";                 // download result 9
inline constexpr const char* kNoProgress = "DL011";                // download result 10
inline constexpr const char* kSizeUnknown = "DL012";               // download result 6
inline constexpr const char* kMd5FailedSignatureOk = "DL013";
inline constexpr const char* kMd5OkSignatureFailed = "DL014";
inline constexpr const char* kMd5AndSignatureFailed = "DL015";
inline constexpr const char* kInstallTimedOut = "DL016";
inline constexpr const char* kDownloadOtherResult = "DL017";       // any result not listed here
inline constexpr const char* kProductStartFailed = "DL019";
inline constexpr const char* kTooManyRedirects = "DL022";          // download result 13
inline constexpr const char* kNoDownloadUrl = "DL023";
inline constexpr const char* kProductRunning = "DL024";            // or process list unreadable
inline constexpr const char* kTaskListLengthDiffers = "DL025";
inline constexpr const char* kTaskListOutOfOrder = "DL026";
inline constexpr const char* kLocalFileNotOpened = "DL027";        // download result 7
inline constexpr const char* kNoWorkerThread = "DL028";            // download result 8
inline constexpr const char* kCdnFailureLimit = "DL029";           // download result 11
inline constexpr const char* kFileShorterThanRemote = "DL030";     // download result 12
inline constexpr const char* kPackageMissingOrSmall = "DL031";     // download result 15
inline constexpr const char* kSetupFailed = "DL032";               // setup package exit code not 0
}  // namespace flow

}  // namespace telemetry::vocab
