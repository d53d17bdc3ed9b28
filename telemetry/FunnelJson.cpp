/*
 * Builds funnel event JSON text. Root fills the run-wide members from FunnelFacts, each public
 * builder fills an "actions" object for its event, and Finish attaches actions and pid and then
 * serialises the whole with jsoncpp's styled writer. FunnelLanguageCode maps a window language
 * index to the code sent as tools_lang.
 */
#include "telemetry/FunnelJson.h"

#include <json/json.h>

namespace telemetry {

namespace {

// Position in this table is the language index: index 2 gives "zh-cn" and index 19 gives "cz".
constexpr const char* kLanguageCodes[] = {"en", "ja", "zh-cn", "es", "de", "fr", "ru", "pt", "ar", "it",
                                          "zh-tw", "ko", "nl", "id", "tr", "hi", "th", "my", "se", "cz"};

Json::Value Root(const FunnelFacts& facts, bool kit) {
  Json::Value root(Json::objectValue);
  // Sent as the number 1 or 0, not as a JSON boolean.
  root["is_new"] = facts.isNew ? 1 : 0;
  root["brand"] = "PC";
  root["model"] = "PC";
  root["product"] = facts.product;
  root["product_version"] = facts.productVersion;
  root["email"] = "";
  root["phone"] = "";
  // The same cross id goes out under two keys.
  root["cross_end_id"] = facts.crossId;
  root["rnclid"] = facts.crossId;
  root["source_type"] = "downloader";
  root["tools_version"] = facts.toolsVersion;
  root["tools_lang"] = facts.toolsLang;
  // kit_type is 2 when the caller passes kit, otherwise 1 or 0 from the run's kit flag; for
  // example, kit false with kitFlag true gives 1.
  root["kit_type"] = kit ? 2 : (facts.kitFlag ? 1 : 0);
  return root;
}

std::string Finish(Json::Value root, Json::Value actions, int pid) {
  root["actions"] = std::move(actions);
  root["pid"] = pid;
  return root.toStyledString();
}

}  // namespace

const char* FunnelLanguageCode(int languageIndex) {
  // Negative or too-large indexes fall back to "en"; for example, 20 is past the 20 entries and
  // gives "en".
  if (languageIndex < 0 || languageIndex >= static_cast<int>(std::size(kLanguageCodes))) return "en";
  return kLanguageCodes[languageIndex];
}

std::string FunnelDocument(const FunnelFacts& facts, bool kit, int step, const std::string& coreFunction,
                           const std::string& eventType, const std::string& category,
                           const std::string& action, const std::string& label) {
  Json::Value actions(Json::objectValue);
  actions["event_category"] = category;
  actions["event_action"] = action;
  actions["event_label"] = label;
  if (!coreFunction.empty()) {
    actions["core_func_name"] = coreFunction;
    actions["func_step"] = step;
  }
  actions["event_type"] = eventType.empty() ? "event" : eventType;
  return Finish(Root(facts, kit), std::move(actions), facts.pid);
}

std::string FunnelDocumentEx(const FunnelFacts& facts, bool kit, const std::string& category,
                             const std::string& action, const std::map<std::string, std::string>& pairs) {
  Json::Value actions(Json::objectValue);
  actions["event_type"] = "event";
  actions["event_category"] = category;
  actions["event_action"] = action;
  // std::map keys are unique, so no pair overwrites another pair; pairs with an empty key are
  // skipped.
  for (const auto& [key, value] : pairs)
    if (!key.empty()) actions[key] = value;
  return Finish(Root(facts, kit), std::move(actions), facts.pid);
}

}  // namespace telemetry
