/*
 * Tests SkinArchive on in-memory zip bytes from MakeZip: lookups that ignore case and slash
 * direction, which entry wins between names differing only in case, stored and empty entries,
 * rejection of non-zip input, CRC errors in damaged data, concurrent reads, and the embedded
 * archive. Each test checks results through Read, Contains and EntryNames. The last test also
 * opens the embedded bytes with libzip directly to inspect an entry's compression method.
 */
#include "resources/SkinArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <thread>
#include <utility>
#include <vector>

#include "testsupport/Sandbox.h"
#include "testsupport/Zip.h"

namespace resources {
namespace {

using testsupport::MakeZip;

TEST(SkinArchive, FindsEntriesWithoutRegardToCaseOrSeparator) {
  // The directory entry "skin/" is included so the test can show it is left out of EntryNames and
  // cannot be read as a file.
  auto archive = SkinArchive::FromBytes(MakeZip({{"skin/", ""},
                                                 {"skin/btn_start_now.png", "start"},
                                                 {"skin/combo_over.png", "combo"},
                                                 {"InstallMainWnd.xml", "<Window/>"},
                                                 {"Language/language_English.xml", "english"}}));
  ASSERT_TRUE(archive);
  // A lookup matches only a whole file name: a missing extension, the folder name with or without
  // a trailing slash, and the empty string all miss, while a leading separator is ignored.
  struct Case {
    const char* lookup;
    const char* content;  // nullptr: not found
  } cases[] = {
      {"skin\\btn_Start_now.png", "start"},
      {"skin\\Combo_over.png", "combo"},
      {"SKIN/BTN_START_NOW.PNG", "start"},
      {"/skin\\combo_over.png", "combo"},
      {"installmainwnd.xml", "<Window/>"},
      {"language\\language_english.xml", "english"},
      {"skin/btn_start_now", nullptr},
      {"skin", nullptr},
      {"skin/", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookup);
    auto content = archive->Read(c.lookup);
    // Contains must agree with Read in every case, so the two lookup paths cannot drift apart.
    EXPECT_EQ(archive->Contains(c.lookup), c.content != nullptr);
    if (c.content) {
      ASSERT_TRUE(content);
      EXPECT_EQ(*content, c.content);
    } else {
      EXPECT_FALSE(content);
    }
  }
  // EntryNames keeps the stored spelling and archive order, not the lookup form, and omits the
  // directory entry.
  EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"skin/btn_start_now.png", "skin/combo_over.png",
                                                             "InstallMainWnd.xml", "Language/language_English.xml"}));
}

TEST(SkinArchive, FirstOfTwoNamesThatDifferOnlyInCaseWins) {
  // Both names normalise to "a/b.txt"; Read must return the entry that comes earlier in the zip.
  auto archive = SkinArchive::FromBytes(MakeZip({{"a/B.txt", "first"}, {"A\\b.TXT", "second"}}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Read("a/b.txt").value_or(""), "first");
}

TEST(SkinArchive, ReadsStoredAndEmptyEntries) {
  std::string big(300000, 'x');
  auto archive = SkinArchive::FromBytes(MakeZip({{"big.bin", big}, {"empty.txt", ""}}, ZIP_CM_STORE));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Read("BIG.bin").value_or(""), big);
  // An empty entry must give an engaged optional holding "", which is distinct from not found.
  EXPECT_EQ(archive->Read("empty.txt"), std::optional<std::string>(""));
}

TEST(SkinArchive, RejectsBytesThatAreNotAZip) {
  std::string zip = MakeZip({{"a.txt", "hello"}});
  // Three inputs: no bytes, a local-header signature followed by garbage, and the first half of a
  // valid zip, which loses its central directory. Each must fail with a non-empty error.
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 not really"), zip.substr(0, zip.size() / 2)}) {
    std::string error;
    EXPECT_FALSE(SkinArchive::FromBytes(bytes, &error));
    EXPECT_NE(error, "");
  }
}

TEST(SkinArchive, DamagedEntryDataIsAnErrorNotContent) {
  const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
  // The entry is stored uncompressed, so the text appears verbatim in the zip bytes and can be
  // found and altered.
  std::string zip = MakeZip({{"a.txt", text}}, ZIP_CM_STORE);
  size_t at = zip.find("quick");
  ASSERT_NE(at, std::string::npos);
  zip[at] = 'Q';  // the stored CRC no longer matches
  auto archive = SkinArchive::FromBytes(zip);
  ASSERT_TRUE(archive);
  std::string error;
  // The archive still opens because only entry data changed; the mismatch must surface at Read as
  // an error, never as altered text.
  EXPECT_FALSE(archive->Read("a.txt", &error));
  EXPECT_NE(error, "");
}

TEST(SkinArchive, ConcurrentReadersGetWholeEntries) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Eight entries f0..f7 holding 20000..20007 copies of 'a'..'h', so each entry differs in both
  // length and filler.
  for (int i = 0; i < 8; ++i) entries.push_back({"f" + std::to_string(i), std::string(20000 + i, char('a' + i))});
  auto archive = SkinArchive::FromBytes(MakeZip(entries));
  ASSERT_TRUE(archive);
  std::vector<std::thread> threads;
  // Each thread counts mismatches in its own slot, so no counter is shared between threads.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        // Thread t reads entries t, t+1, ... modulo 8, so the four threads cycle through all
        // entries from different starting points.
        const auto& [name, content] = entries[(t + round) % entries.size()];
        if (archive->Read(name) != content) ++bad[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad, std::vector<int>(4, 0));
}

TEST(SkinArchive, EmbeddedArchiveIsDeflatedAndCarriesTheProductConfiguration) {
  const SkinArchive* embedded = SkinArchive::Embedded();
  ASSERT_TRUE(embedded);
  // Embedded must return the same object on every call.
  EXPECT_EQ(embedded, SkinArchive::Embedded());
  // The lookup uses a backslash, while the zip itself stores a forward slash, as the zip_stat call
  // below relies on.
  auto xml = embedded->Read("configure\\configure.xml");
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("name=\"Product_config\""), std::string::npos);

  std::string_view bytes = SkinArchive::EmbeddedBytes();
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The last argument 0 tells libzip not to free the caller's buffer; the archive is opened only
  // to read the entry's stored method.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
  zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &zerr);
  ASSERT_TRUE(z);
  zip_stat_t stat;
  ASSERT_EQ(zip_stat(z, "configure/configure.xml", 0, &stat), 0);
  EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
  // zip_discard closes without writing anything back.
  zip_discard(z);
  zip_error_fini(&zerr);
}

}  // namespace
}  // namespace resources
