#include "telemetry/FunnelJson.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace telemetry {
namespace {

FunnelFacts Facts() {
  FunnelFacts f;
  f.isNew = true;
  f.product = "Brindle";
  f.crossId = "abc";
  f.toolsVersion = "1.0.0.1";
  f.pid = 7;
  return f;
}

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

TEST(FunnelJson, StyledTextHasEveryMemberInByteOrderWithTabs) {
  const std::string text = FunnelDocument(Facts(), false, 1, "FlowError", "CoreFuncEvent", "Download", "DL016", "null");
  // jsoncpp's styled string writer: tab indentation, " : ", keys in byte order, final newline.
  const std::string expected =
      "{\n"
      "\t\"actions\" : \n\t{\n"
      "\t\t\"core_func_name\" : \"FlowError\",\n"
      "\t\t\"event_action\" : \"DL016\",\n"
      "\t\t\"event_category\" : \"Download\",\n"
      "\t\t\"event_label\" : \"null\",\n"
      "\t\t\"event_type\" : \"CoreFuncEvent\",\n"
      "\t\t\"func_step\" : 1\n"
      "\t},\n"
      "\t\"brand\" : \"PC\",\n"
      "\t\"cross_end_id\" : \"abc\",\n"
      "\t\"email\" : \"\",\n"
      "\t\"is_new\" : 1,\n"
      "\t\"kit_type\" : 0,\n"
      "\t\"model\" : \"PC\",\n"
      "\t\"phone\" : \"\",\n"
      "\t\"pid\" : 7,\n"
      "\t\"product\" : \"Brindle\",\n"
      "\t\"product_version\" : \"\",\n"
      "\t\"rnclid\" : \"abc\",\n"
      "\t\"source_type\" : \"downloader\",\n"
      "\t\"tools_lang\" : \"\",\n"
      "\t\"tools_version\" : \"1.0.0.1\"\n"
      "}\n";
  EXPECT_EQ(text, expected);
}

TEST(FunnelJson, EmptyCoreFunctionOmitsStepAndEmptyTypeIsEvent) {
  Json::Value doc = Parse(FunnelDocument(Facts(), false, 3, "", "", "Download", "x", "null"));
  EXPECT_FALSE(doc["actions"].isMember("core_func_name"));
  EXPECT_FALSE(doc["actions"].isMember("func_step"));
  EXPECT_EQ(doc["actions"]["event_type"].asString(), "event");
}

TEST(FunnelJson, KitTypeFromReportArgumentThenKitFlag) {
  FunnelFacts f = Facts();
  EXPECT_EQ(Parse(FunnelDocument(f, true, 0, "", "", "c", "a", "l"))["kit_type"].asInt(), 2);
  EXPECT_EQ(Parse(FunnelDocument(f, false, 0, "", "", "c", "a", "l"))["kit_type"].asInt(), 0);
  f.kitFlag = true;
  EXPECT_EQ(Parse(FunnelDocument(f, false, 0, "", "", "c", "a", "l"))["kit_type"].asInt(), 1);
}

TEST(FunnelJson, ExtendedPairsSkipEmptyKeyAndMayOverwrite) {
  Json::Value doc = Parse(FunnelDocumentEx(Facts(), false, "ErrorReporting", "Error",
                                           {{"", "ignored"}, {"MainErrorType", "DL016"}, {"event_type", "mine"}}));
  const Json::Value& actions = doc["actions"];
  EXPECT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions["MainErrorType"].asString(), "DL016");
  EXPECT_EQ(actions["event_type"].asString(), "mine");
  EXPECT_EQ(actions["event_category"].asString(), "ErrorReporting");
}

TEST(FunnelJson, LanguageCodes) {
  EXPECT_STREQ(FunnelLanguageCode(0), "en");
  EXPECT_STREQ(FunnelLanguageCode(2), "zh-cn");
  EXPECT_STREQ(FunnelLanguageCode(10), "zh-tw");
  EXPECT_STREQ(FunnelLanguageCode(19), "cz");
  EXPECT_STREQ(FunnelLanguageCode(20), "en");
  EXPECT_STREQ(FunnelLanguageCode(-1), "en");
}

}  // namespace
}  // namespace telemetry
