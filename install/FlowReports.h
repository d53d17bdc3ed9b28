// The three report shapes the install flow uses, over core::CurrentReporter(). None waits
// for sending unless it says so; results only ever reach the log.
#pragma once

#include <string>

#include "core/Reporter.h"
#include "telemetry/Vocabulary.h"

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

}  // namespace install::reports
