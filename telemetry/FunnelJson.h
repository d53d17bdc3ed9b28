// Funnel documents: one JSON object per funnel event, carrying the event ("actions") and the
// facts of the run. Serialised with jsoncpp's styled string writer (tab indentation, " : ",
// members in byte order of their keys, a final newline); the collector envelope is built
// from this text by WebLog::SoftDataReport.
#pragma once

#include <map>
#include <string>

namespace telemetry {

struct FunnelFacts {
  bool isNew = false;
  std::string product;         // UTF-8
  std::string productVersion;  // "" before the window exists
  std::string crossId;
  std::string toolsVersion;
  std::string toolsLang;       // "" before the window exists
  bool kitFlag = false;
  int pid = 0;                 // the main pid of the embedded configuration
};

// "tools_lang" code of a language index; "en" for an index out of range.
const char* FunnelLanguageCode(int languageIndex);

// The document of AddUserLog_funnel. "core_func_name" and "func_step" only when
// coreFunction is not empty; an empty eventType is sent as "event".
std::string FunnelDocument(const FunnelFacts& facts, bool kit, int step, const std::string& coreFunction,
                           const std::string& eventType, const std::string& category,
                           const std::string& action, const std::string& label);

// The document of AddUserLog_funnelEx: event type "event", then one member per pair with a
// non-empty key (a pair may overwrite one of the three fixed members).
std::string FunnelDocumentEx(const FunnelFacts& facts, bool kit, const std::string& category,
                             const std::string& action, const std::map<std::string, std::string>& pairs);

}  // namespace telemetry
