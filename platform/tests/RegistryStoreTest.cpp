/*
 * Checks the registry store that Platform provides here: keys and value names match without regard
 * to letter case or to leading, doubled and trailing backslashes, hives are separate, the 32-bit
 * view shares one store, and string and multi-string values do not read as each other. Other
 * processes are the test child run with reg-write, reg-expect and reg-write-many, so the tests
 * also show that values outlive the writing process and that writes from several processes at once
 * are all kept.
 */
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/tests/Child.h"
#include "testsupport/Sandbox.h"

namespace platform {
namespace {

using testing::RunChild;
using testing::StartChild;

constexpr Hive kHklm = Hive::LocalMachine;

TEST(RegistryStore, StringsAndMultiStringsWithCaseInsensitiveKeys) {
  auto& os = Platform::Current();
  const std::string key = "SOFTWARE\\Brindle\\Case";
  EXPECT_FALSE(os.RegKeyExists(kHklm, key));
  EXPECT_FALSE(os.RegReadString(kHklm, key, "Lang"));

  ASSERT_TRUE(os.RegWriteString(kHklm, key, "Lang", "de"));
  EXPECT_TRUE(os.RegKeyExists(kHklm, "software\\BRINDLE"));  // parents made too
  // Leading, doubled and trailing backslashes and any letter case all lead to the key written
  // above.
  EXPECT_EQ(os.RegReadString(kHklm, "\\software\\brindle\\\\CASE\\", "LANG"), "de");
  ASSERT_TRUE(os.RegWriteString(kHklm, key, "lang", "fr"));
  EXPECT_EQ(os.RegReadString(kHklm, key, "Lang"), "fr") << "one value, whatever the case";
  EXPECT_FALSE(os.RegReadString(Hive::CurrentUser, key, "Lang")) << "hives are apart";
  EXPECT_TRUE(os.RegWriteString(kHklm, key, "Lang", "ja", RegView::Force32));
  EXPECT_EQ(os.RegReadString(kHklm, key, "Lang"), "ja") << "the 32-bit view is the same store";

  const std::vector<std::string> renames = {"\\??\\C:\\a", "", "after an empty one"};
  ASSERT_TRUE(os.RegWriteMultiString(kHklm, key, "Pending", renames));
  EXPECT_EQ(os.RegReadMultiString(kHklm, key, "Pending"), std::vector<std::string>{"\\??\\C:\\a"})
      << "an empty string ends a REG_MULTI_SZ list";
  // A multi-string value is not returned by the string reader, and the next line checks the
  // reverse.
  EXPECT_FALSE(os.RegReadString(kHklm, key, "Pending")) << "type mismatch";
  EXPECT_FALSE(os.RegReadMultiString(kHklm, key, "Lang"));

  // Deleting ignores case as well; the second delete fails because the value is already gone.
  EXPECT_TRUE(os.RegDeleteValue(kHklm, key, "PENDING"));
  EXPECT_FALSE(os.RegDeleteValue(kHklm, key, "Pending"));
  EXPECT_FALSE(os.RegReadMultiString(kHklm, key, "Pending"));

  EXPECT_TRUE(os.RegCreateKey(kHklm, "SOFTWARE\\Empty\\Leaf"));
  EXPECT_TRUE(os.RegKeyExists(kHklm, "software\\empty\\leaf"));
  // A prefix of an existing key's name is not itself a key.
  EXPECT_FALSE(os.RegKeyExists(kHklm, "SOFTWARE\\Emp"));
}

TEST(RegistryStore, ValuesAreDataNotSql) {
  auto& os = Platform::Current();
  // The same quoted SQL fragment serves as key, value name and data; all three must be stored and
  // read back literally, and the ordinary write after it must still work.
  const std::string hostile = "x'); DROP TABLE vals; --";
  ASSERT_TRUE(os.RegWriteString(kHklm, hostile, hostile, hostile));
  EXPECT_EQ(os.RegReadString(kHklm, hostile, hostile), hostile);
  ASSERT_TRUE(os.RegWriteString(kHklm, "K", "V", "ok"));
  EXPECT_EQ(os.RegReadString(kHklm, "K", "V"), "ok");
}

TEST(RegistryStore, SurvivesTheWritingProcess) {
  // The child writes and exits before the parent reads, so the value must be kept in the store and
  // not in the writer's memory; the next two lines check the other direction.
  EXPECT_EQ(RunChild({"reg-write", "SOFTWARE\\Brindle\\Restart", "Path", "/opt/brindle"}), 0);
  EXPECT_EQ(Platform::Current().RegReadString(kHklm, "software\\brindle\\restart", "path"), "/opt/brindle");
  ASSERT_TRUE(Platform::Current().RegWriteString(kHklm, "SOFTWARE\\Brindle\\Restart", "Back", "from parent"));
  EXPECT_EQ(RunChild({"reg-expect", "SOFTWARE\\Brindle\\Restart", "Back", "from parent"}), 0);
}

TEST(RegistryStore, TwoProcessesAndAThreadWriteAtOnce) {
  const std::string key = "SOFTWARE\\Brindle\\Busy";
  constexpr int kCount = 150;
  // Two children and this process each write 150 values under their own prefix to one key at the
  // same time; all 450 must read back afterwards, so no write may be lost to another.
  auto first = StartChild({"reg-write-many", key, "a", std::to_string(kCount)});
  auto second = StartChild({"reg-write-many", key, "b", std::to_string(kCount)});
  ASSERT_TRUE(first && second);
  for (int i = 0; i < kCount; ++i)
    ASSERT_TRUE(Platform::Current().RegWriteString(kHklm, key, "c" + std::to_string(i), std::to_string(i)));
  ASSERT_EQ(first->Wait(60000), WaitResult::Exited);
  ASSERT_EQ(second->Wait(60000), WaitResult::Exited);
  EXPECT_EQ(first->ExitCode(), 0);
  EXPECT_EQ(second->ExitCode(), 0);
  for (const char* prefix : {"a", "b", "c"}) {
    for (int i = 0; i < kCount; ++i)
      EXPECT_EQ(Platform::Current().RegReadString(kHklm, key, prefix + std::to_string(i)), std::to_string(i));
  }
}

}  // namespace
}  // namespace platform
