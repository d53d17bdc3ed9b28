#include "telemetry/GaLog.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include "testsupport/Sandbox.h"

namespace telemetry {
namespace {

Json::Value Load(const std::string& path) {
  Json::Value v;
  Json::Reader().parse(testsupport::ReadFile(path), v);
  return v;
}

TEST(GaLog, FirstAndSecondRunOfADayKeepTheVersion) {
  const std::string path = testsupport::MakeTempDir() + "/galog.json";
  const LocalDate today{2026, 12, 16};
  EXPECT_TRUE(IsFirstRunToday(path, today));  // missing file: created
  EXPECT_EQ(testsupport::ReadFile(path), "{\n   \"day\" : 16,\n   \"month\" : 12,\n   \"year\" : 2026\n}\n");
  EXPECT_EQ(RecordToolsVersion(path, "1.0.0.1"), 0);  // no version yet: stored, date kept
  EXPECT_FALSE(IsFirstRunToday(path, today));          // second run the same day
  EXPECT_EQ(RecordToolsVersion(path, "1.0.0.1"), 2);
  EXPECT_EQ(RecordToolsVersion(path, "1.0.0.2"), 1);
  EXPECT_TRUE(IsFirstRunToday(path, LocalDate{2026, 12, 17}));
  Json::Value stored = Load(path);
  EXPECT_EQ(stored["version"].asString(), "1.0.0.2");
  EXPECT_EQ(stored["day"].asInt(), 17);
}

TEST(GaLog, VersionFirstThenDate) {
  const std::string path = testsupport::MakeTempDir() + "/galog.json";
  EXPECT_EQ(RecordToolsVersion(path, "1.0.0.1"), 0);
  EXPECT_TRUE(IsFirstRunToday(path, LocalDate{2026, 1, 2}));
  EXPECT_EQ(Load(path)["version"].asString(), "1.0.0.1");
}

TEST(GaLog, UnreadableOrWrongTypedFileCountsAsEmpty) {
  const std::string dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir + "/a.json", "{ not json");
  EXPECT_TRUE(IsFirstRunToday(dir + "/a.json", LocalDate{2026, 1, 2}));
  EXPECT_FALSE(IsFirstRunToday(dir + "/a.json", LocalDate{2026, 1, 2}));
  testsupport::WriteFile(dir + "/b.json", "{\"year\":\"2026\",\"month\":1,\"day\":2}");
  EXPECT_TRUE(IsFirstRunToday(dir + "/b.json", LocalDate{2026, 1, 2}));
}

}  // namespace
}  // namespace telemetry
