/*
 * Builds GA4 hit parameter text. ParseChannelTable turns the channel setting into a site-id map.
 * TrafficType and ChannelName derive two custom dimensions from the site id and the download URL,
 * BuildCustomDimensions joins all eight dimensions, and BuildHitText puts the event fields in
 * front. Values are concatenated exactly as given.
 */
#include "telemetry/Ga4Hit.h"

#include <set>

#include "util/Strings.h"

namespace telemetry {

ChannelTable ParseChannelTable(const std::string& text) {
  ChannelTable table;
  // Example: " 12 = Foo|by ; bad ; 7=" gives {12: Foo with bing and yahoo}. "bad" has no "=" and
  // "7=" has an empty name, so both rows are skipped.
  for (const std::string& rawRow : util::Split(text, ';')) {
    std::string row = util::Trim(rawRow);
    size_t equals = row.find('=');
    if (equals == std::string::npos) continue;
    int64_t siteId = 0;
    // A row whose site id is not an integer is skipped.
    if (!util::ParseInt64(util::Trim(row.substr(0, equals)), &siteId)) continue;
    std::string rest = row.substr(equals + 1);
    std::string flags;
    size_t bar = rest.find('|');
    if (bar != std::string::npos) {
      flags = rest.substr(bar + 1);
      rest.resize(bar);
    }
    ChannelRow channel;
    channel.name = util::Trim(rest);
    if (channel.name.empty()) continue;
    // Flags are matched by letter anywhere after the bar, so "yb" and "by" mean the same and other
    // letters are ignored.
    channel.bing = flags.find('b') != std::string::npos;
    channel.yahoo = flags.find('y') != std::string::npos;
    channel.online = flags.find('o') != std::string::npos;
    // A repeated site id keeps the last row.
    table[static_cast<int>(siteId)] = channel;
  }
  return table;
}

std::string TrafficType(int siteId) {
  // Any id in neither set, including an unknown one, is "SEO".
  static const std::set<int> kCn = {54, 93, 290, 354};
  static const std::set<int> kPpc = {2, 8, 74, 84, 206, 293, 305, 338};
  if (kCn.count(siteId)) return "CN";
  if (kPpc.count(siteId)) return "PPC";
  return "SEO";
}

std::string ChannelName(const ChannelTable& table, int siteId, const std::string& packageUrl) {
  auto it = table.find(siteId);
  if (it == table.end()) return std::to_string(siteId);
  const ChannelRow& row = it->second;
  // The URL is lower-cased once, so the markers match whatever the case in the URL.
  const std::string url = util::ToLowerAscii(packageUrl);
  auto has = [&url](const char* a, const char* b) {
    return url.find(a) != std::string::npos || url.find(b) != std::string::npos;
  };
  // Variants are tried in the order bing, yahoo, online; for example, name "Foo" with flags b and
  // o and a URL holding both "_bing_" and "_online" gives "Foo-Bing".
  if (row.bing && has("_bing_", "_bing.")) return row.name + "-Bing";
  if (row.yahoo && has("_yahoo_", "_yahoo.")) return row.name + "-Yahoo";
  // This variant has no dash: "Foo" becomes "FooOnline".
  if (row.online && has("_online", "_online.")) return row.name + "Online";
  return row.name;
}

std::string BuildCustomDimensions(const Ga4Facts& facts, const ChannelTable& table) {
  // cd3 is the only dimension that depends on the table; cd8 inverts the kit flag, so set gives 0
  // and clear gives 1.
  return "&ep.cd1=" + facts.toolsVersion + "&ep.cd2=" + TrafficType(facts.siteId) +
         "&ep.cd3=" + ChannelName(table, facts.siteId, facts.packageUrl) + "&ep.cd4=" + facts.product +
         "&ep.cd5=" + facts.uiCountry + "&ep.cd6=" + facts.uiLanguage + "&ep.cd7=" + facts.osText +
         "&ep.cd8=" + std::to_string(facts.kitFlag ? 0 : 1);
}

std::string BuildHitText(const std::string& measurementId, const std::string& toolsVersion,
                         const std::string& category, const std::string& action, const std::string& label,
                         const std::string& customDimensions) {
  // The action goes out twice: as ep.qz_action and as the event name en.
  return "&tid=" + measurementId + "&ep.qz_productname=Downloader&ep.qz_productversion=" + toolsVersion +
         "&ep.qz_category=" + category + "&ep.qz_action=" + action + "&ep.qz_label=" + label + "&en=" + action +
         customDimensions;
}

}  // namespace telemetry
