#include "core/LaunchRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/Platform.h"
#include "testsupport/Sandbox.h"

namespace core {
namespace {

TEST(LaunchRules, WorkFolderIsTheUrlBaseNameInTheTemporaryFolder) {
  struct Case { const char* url; const char* folder; };  // folder relative to the temp folder
  const Case cases[] = {
      {"https://down.example.com/pkg/Brindle_setup.exe", "/Brindle_setup"},
      {"https://down.example.com/pkg/Brindle_setup.v2.3.exe", "/Brindle_setup"},
      {"https://down.example.com/pkg/Brindle_setup", ""},
      {"https://down.example.com/pkg/", ""},
      {"no slash.exe", ""},
      {"", ""},
      {"https://h/..hidden", ""},
      {"https://cdn.example.com/d/Brindle_setup.exe?token=a.b/c#x.y", "/Brindle_setup"},
      {"https://h/Brindle_setup?v=2.1", ""},  // the dot is in the query only
  };
  for (const Case& c : cases) {
    const std::string temp = testsupport::MakeTempDir("temp");
    EXPECT_EQ(PrepareWorkFolder(c.url, temp), temp + c.folder) << c.url;
    EXPECT_EQ(platform::Platform::Current().ListFolder(temp).size(), c.folder[0] ? 1u : 0u)
        << c.url << ": created only when there is a base name";
  }
  const std::string temp = testsupport::MakeTempDir("temp");
  const std::string made = PrepareWorkFolder("https://h/a/Brindle.exe", temp);
  struct stat st;
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LaunchRules, PlantedWorkFolderIsNotUsed) {
  const std::string temp = testsupport::MakeTempDir("temp");
  const std::string elsewhere = testsupport::MakeTempDir("elsewhere");
  std::filesystem::create_directory_symlink(elsewhere, temp + "/Brindle_setup");
  EXPECT_EQ(PrepareWorkFolder("https://h/Brindle_setup.exe", temp), temp);
}

TEST(LaunchRules, CrossIdComesFromTheOwnFileName) {
  struct Case { const char* path; const char* id; };
  const Case cases[] = {
      {"/home/u/Downloads/Brindle_setup_ab12.exe", "ab12"},
      {"C:\\Users\\u\\Brindle_x_9.run", "9"},
      {"/opt/a_b/Brindlesetup.exe", ""},   // "_" only in the folder
      {"/opt/a.b/Brindle_setup", ""},      // "." only in the folder
      {"/opt/Brindle.v2_beta", ""},        // "." before "_"
      {"/opt/Brindle_.exe", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CrossIdOf(c.path), c.id) << c.path;
}

}  // namespace
}  // namespace core
