/*
 * Builds and posts two kinds of analytics report. SoftDataReport parses a funnel document
 * leniently and wraps it in an envelope carrying the machine uid, the process-wide session id, the
 * OS text and a local-clock timestamp. It posts that envelope as styled JSON to the collector, or
 * to the test collector when a trusted "test" file sits in the WebLog folder. SendGa4Hit builds a
 * GA4 collect URL from the client id and the percent-encoded hit text and posts an empty body.
 * Both read proxy.txt from the WebLog folder before each post; slots 0 to 10 only return -1.
 */
#include "telemetry/weblog/WebLog.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <json/json.h>

#include "core/Settings.h"
#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "telemetry/TelemetrySettings.h"
#include "telemetry/weblog/MachineFacts.h"
#include "util/Strings.h"

namespace telemetry::weblog {

namespace {

// Guards g_sessionId, which is namespace-wide and so shared by every WebLog object in the process.
std::mutex g_sessionMutex;
std::string g_sessionId;

// A file of the WebLog folder that steers the reports; one another user wrote is ignored.
platform::FileTrust ReadSteeringFile(const std::string& path, std::string* text) {
  // The verdict is also handed to core::NoteFileTrust under the label "Analytics file"; callers
  // that pass nullptr for `text` use only the verdict.
  const platform::FileTrust trust = platform::ReadTrustedFile(path, text);
  core::NoteFileTrust("Analytics file", path, trust);
  return trust;
}

// Creates the session id lazily under the mutex on the first funnel post; until then SessionId()
// reads "".
std::string EnsureSessionId() {
  std::lock_guard<std::mutex> lock(g_sessionMutex);
  if (g_sessionId.empty()) g_sessionId = NewSessionId(platform::Platform::Current());
  return g_sessionId;
}

// Local wall-clock time read as if it were UTC-free local time without daylight saving,
// in milliseconds: the collector has always received this value.
int64_t LocalTimestampMs() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Only the sub-second part (0 to 999) is kept here, because the whole seconds come back from
  // mktime below.
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // With tm_isdst forced to 0, mktime reads the local fields as standard time, so during daylight
  // saving the result runs ahead of the true instant by the zone's daylight offset.
  local.tm_isdst = 0;
  return static_cast<int64_t>(std::mktime(&local)) * 1000 + ms;
}

// Accepts comments; anything unparsable or not a JSON object becomes an empty object, so the
// envelope is still built from the fallbacks alone.
Json::Value ParseLenient(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  Json::Value root;
  std::string errors;
  std::istringstream stream(text);
  if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject())
    return Json::Value(Json::objectValue);
  return root;
}

Json::Value Envelope(const Json::Value& input, const std::string& uid, const std::string& sessionId,
                     const std::string& osVersion, int64_t timestampMs) {
  // Copies a member of the input when present, else the fallback; for example, input {"pid":5}
  // gives pid 5 and brand "".
  auto from = [&input](const char* key, const Json::Value& fallback) {
    return input.isMember(key) ? input[key] : fallback;
  };
  const Json::Value empty("");
  const Json::Value null(Json::nullValue);
  Json::Value common(Json::objectValue);
  common["uid"] = uid;
  common["session_id"] = sessionId;
  common["pid"] = from("pid", Json::Value(0));
  common["brand"] = from("brand", empty);
  common["model"] = from("model", empty);
  common["channel"] = from("channel", empty);
  common["is_new"] = from("is_new", Json::Value(0));
  // These two members never come from the input: "mac" is always empty and "os" always "Win".
  common["mac"] = "";
  common["os"] = "Win";
  common["os_version"] = osVersion;
  common["product"] = from("product", empty);
  common["product_version"] = from("product_version", empty);
  common["email"] = from("email", empty);
  common["phone"] = from("phone", empty);
  common["is_vip"] = from("is_vip", null);
  common["is_login"] = from("is_login", null);
  common["user_id"] = from("user_id", null);
  common["cross_end_id"] = from("cross_end_id", null);
  common["source_type"] = from("source_type", null);
  common["rnclid"] = from("rnclid", null);
  common["tools_version"] = from("tools_version", empty);
  common["tools_lang"] = from("tools_lang", empty);
  common["kit_type"] = from("kit_type", empty);

  Json::Value envelope(Json::objectValue);
  envelope["common"] = common;
  // The document's "actions" is passed through unchanged, or null when the input has none.
  envelope["actions"] = from("actions", null);
  envelope["ts"] = Json::Int64(timestampMs);
  return envelope;
}

constexpr const char* kJsonHeader = "Content-Type:application/json; charset=utf-8";

}  // namespace

std::string EncodeHitText(const std::string& text) {
  // Keeping '&' and '=' unencoded leaves the key=value structure of a hit intact; for example,
  // "a/b c" becomes "a%2fb%20c".
  static const std::string kKept = "!&'()*-.=_~";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kKept.find(static_cast<char>(c)) != std::string::npos)
      out.push_back(static_cast<char>(c));
    else
      out += util::Format("%%%02x", c);
  }
  return out;
}

// Where a double-click on Windows puts the working folder: beside the program. The folder the
// process happened to be started from (a terminal's, a desktop launcher's) must not decide
// where the reports go.
WebLog::WebLog() : WebLog(platform::Platform::Current().ExecutableFolder()) {}
// No file is read here: "test" and "proxy.txt" are looked up in this folder on each post.
WebLog::WebLog(std::string folder) : folder_(std::move(folder)) {}
WebLog::~WebLog() = default;

// Slots 0 to 10 have no side effects and leave any output pointers untouched.
int WebLog::UsageReport(int, int, const char*, int, int, int, const char*, const char*, int, int) { return -1; }
int WebLog::QueryUser(std::string*, std::string*) { return -1; }
int WebLog::Reserved2() { return -1; }
int WebLog::Reserved3() { return -1; }
int WebLog::Reserved4() { return -1; }
int WebLog::Reserved5() { return -1; }
int WebLog::Reserved6() { return -1; }
int WebLog::Reserved7() { return -1; }
int WebLog::Reserved8() { return -1; }
int WebLog::Reserved9() { return -1; }
int WebLog::Reserved10() { return -1; }

std::string WebLog::SessionId() {
  std::lock_guard<std::mutex> lock(g_sessionMutex);
  return g_sessionId;
}

std::string WebLog::CachedUid() {
  std::lock_guard<std::mutex> lock(uidMutex_);
  // An empty MachineUid result is not cached, so the identity is asked for again on the next call.
  if (uid_.empty()) uid_ = MachineUid(platform::Platform::Current());
  return uid_;
}

std::string WebLog::ReadProxy() const {
  std::string text;
  ReadSteeringFile(folder_ + "/proxy.txt", &text);
  std::istringstream in(text);
  std::string word;
  in >> word;
  if (word.size() > 254) word.resize(254);
  return word;
}

int WebLog::SoftDataReport(const std::string& json) {
  // Each funnel post gets its own client, so the proxy set below lasts for this post only.
  CurlHttpClient client;
  const std::string sessionId = EnsureSessionId();
  std::string url;
  // Only the trust verdict of "test" matters; its contents are never read. Note the path differs:
  // "/collector" for the test URL, "/collect" otherwise.
  if (ReadSteeringFile(folder_ + "/test", nullptr) == platform::FileTrust::Trusted)
    url = core::Settings::Get(settings::kTestCollectorUrl) + "/collector";
  else
    url = core::Settings::Get(settings::kCollectorUrl) + "/collect";
  const Json::Value input = ParseLenient(json);
  const std::string uid = CachedUid();
  const int64_t timestamp = LocalTimestampMs();
  const std::string osVersion = OsVersionText(platform::Platform::Current().GetOsFacts());
  const Json::Value envelope = Envelope(input, uid, sessionId, osVersion, timestamp);
  const std::string proxy = ReadProxy();
  if (!proxy.empty()) client.SetProxy(proxy);
  int rc = client.Post(url, kJsonHeader, envelope.toStyledString());
  if (rc != 0) return rc;
  // A response of 200 gives 0 and 404 gives 204; a failed transfer returns the libcurl code above
  // instead.
  return static_cast<int>(client.GetResponseCode() - 200);
}

int WebLog::SendGa4Hit(const std::string& hitText) {
  if (hitText.empty()) return -2;
  // The encoded text follows the client id with no separator, so any leading "&" must come from
  // the hit text itself.
  const std::string url = core::Settings::Get(settings::kGa4Url) + "/g/collect?v=2&cid=" +
                          ClientId(platform::Platform::Current()) + EncodeHitText(hitText);
  const std::string proxy = ReadProxy();
  // client_ is a member, so a proxy set here stays on it for later hits even if proxy.txt is
  // emptied.
  if (!proxy.empty()) client_.SetProxy(proxy);
  if (client_.Post(url, kJsonHeader, "") != 0) return -3;
  return client_.GetResponseCode() == 204 ? 0 : -1;
}

}  // namespace telemetry::weblog
