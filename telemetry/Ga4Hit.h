// The parameter text of one GA4 event: the event itself and eight custom dimensions that
// describe the run. Values go in as they are; WebLog's GA4 sender percent-encodes the text.
#pragma once

#include <map>
#include <string>

namespace telemetry {

struct Ga4Facts {
  std::string toolsVersion;
  int siteId = 0;
  std::string packageUrl;  // the chosen download URL (selects channel variants)
  std::string product;
  std::string uiCountry, uiLanguage;
  std::string osText;      // with " 64bit" / " 32bit"
  bool kitFlag = false;
};

// Channel rows: site id -> channel name and which URL variants the name has.
// Text form (the setting): rows separated by ";", each "siteid=Name" optionally followed by
// "|" and flags: b ("-Bing" variant), y ("-Yahoo"), o ("Online"). Blanks around parts are
// ignored; malformed rows are skipped.
struct ChannelRow {
  std::string name;
  bool bing = false, yahoo = false, online = false;
};
using ChannelTable = std::map<int, ChannelRow>;
ChannelTable ParseChannelTable(const std::string& text);

// "CN", "PPC" or "SEO" by site id.
std::string TrafficType(int siteId);
// The channel name for a site id; the site id as decimal text when the table lacks it.
std::string ChannelName(const ChannelTable& table, int siteId, const std::string& packageUrl);

// "&ep.cd1=...&ep.cd8=N" with cd3 taken from `table`.
std::string BuildCustomDimensions(const Ga4Facts& facts, const ChannelTable& table);

// The whole hit text: "&tid=...&ep.qz_productname=Downloader&...&en=<action>" + dimensions.
std::string BuildHitText(const std::string& measurementId, const std::string& toolsVersion,
                         const std::string& category, const std::string& action, const std::string& label,
                         const std::string& customDimensions);

}  // namespace telemetry
