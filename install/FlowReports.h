// The three report shapes the install flow uses, over core::CurrentReporter(). None waits
// for sending unless it says so; results only ever reach the log.
#pragma once

#include <string>

#include "config/ConfigKeys.h"
#include "config/Configure.h"
#include "core/Reporter.h"
#include "core/Settings.h"
#include "telemetry/Vocabulary.h"
#include "telemetry/report/ExceptionReport.h"

namespace install::reports {

namespace vocab = telemetry::vocab;

inline void Event(const char* category, const char* action, const std::string& label, bool wait = false) {
  core::CurrentReporter().AddEvent(category, action, label.c_str(), wait);
}

// A core-function step of the funnel (category "Download", type "CoreFuncEvent", label "null").
inline void Funnel(const char* coreFunction, const char* action, int step) {
  core::CurrentReporter().AddUserLog_funnel(vocab::category::kDownload, action, step, vocab::label::kNull,
                                            coreFunction, vocab::eventType::kCoreFunc, false, false);
}

inline void Pair(const char* action, const std::string& key = "", const std::string& value = "") {
  core::CurrentReporter().AddUserLog_funnelPair(false, false, vocab::category::kDownload, action, key, value);
}

inline void FlowError(const char* code) { Event(vocab::category::kOther, vocab::action::kFlowError, code); }

// An exception report about this attempt (the configuration request and the URL in use), sent
// at once on the calling thread. `number`: see telemetry::report::ExceptionReportBody.
inline void Exception(telemetry::report::ExceptionKind kind, int pid, int number, const config::CConfigure& configure,
                      const std::string& usedUrl) {
  namespace report = telemetry::report;
  const std::string body = report::ExceptionReportBody(kind, pid, number, configure.getRequestUrl(), usedUrl);
  report::SendExceptionReport(kind, report::ExceptionReportUrl(core::Settings::Get(config::kConfigServerHost)), body);
}

}  // namespace install::reports
