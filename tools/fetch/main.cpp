// brindle-fetch: the download engine from the command line, for people and benchmarks.
//
//   brindle-fetch [--workers N] [--md5 HEX] URL OUTPUT
//
// Runs one download session into OUTPUT (task-info OUTPUT.xml beside it, so a second run
// resumes; the program log goes to OUTPUT.log), draws a progress bar when standard error is
// a terminal, ends with "result: <code> (<what it means>[: <why>])" on standard error and
// exits 0 only for result 1 (and, with --md5, a matching digest).
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "download/CDownLoadImpl.h"
#include "log/Log.h"
#include "platform/Terminal.h"
#include "util/Strings.h"

namespace {

constexpr const char* kUsage =
    "usage: brindle-fetch [--workers N] [--md5 HEX] URL OUTPUT\n"
    "\n"
    "Downloads URL (http or https) into OUTPUT over several ranged connections. An\n"
    "interrupted download resumes on the next run from OUTPUT.xml; the log is OUTPUT.log.\n"
    "\n"
    "  --workers N  connections at once (default: the larger of 4 and 8/5 of the CPUs)\n"
    "  --md5 HEX    check the finished file against this MD5 digest\n"
    "  --help       this text\n"
    "\n"
    "The last line on standard error is \"result: N (...)\"; the exit status is 0 for a\n"
    "complete (and, with --md5, matching) file, 1 otherwise, 2 for a wrong command line.\n";

// Usage goes to standard error here with exit status 2; --help prints the same text to standard
// output and exits 0.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Global is switched off and then Info alone is re-enabled, written to the file only, so nothing
// from the engine reaches the terminal.
void LogToFileOnly(const std::string& path) {
  el::Configurations config;
  config.setToDefault();
  config.set(el::Level::Global, el::ConfigurationType::Enabled, "false");
  config.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
  config.set(el::Level::Info, el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
  config.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "false");
  config.set(el::Level::Info, el::ConfigurationType::ToFile, "true");
  config.set(el::Level::Info, el::ConfigurationType::Filename, path);
  el::Loggers::reconfigureLogger("default", config);
}

// Divides by 1024 until below 1024 or at TiB. For example, 1536 gives "1.5 KiB", while 500 gives
// "500 B" without a decimal.
std::string Size(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  return util::Format(unit ? "%.1f %s" : "%.0f %s", bytes, units[unit]);
}

class ProgressBar {
 public:
  void Draw(int64_t downloaded, int64_t total) {
    auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, except that a draw with the download complete always goes
    // through.
    if (now - last_ < std::chrono::milliseconds(100) && downloaded < total) return;
    last_ = now;
    // Progress counts one byte more per segment than it holds; never show over 100 %.
    double fraction = total > 0 ? std::min(1.0, static_cast<double>(downloaded) / static_cast<double>(total)) : 0;
    double seconds = std::chrono::duration<double>(now - start_).count();
    // From the second draw on, this is bytes since the first draw over seconds since construction,
    // so bytes a resumed download already had do not count as speed.
    double rate = seconds > 0 ? static_cast<double>(downloaded - first_) / seconds : 0;
    if (first_ < 0) first_ = downloaded;
    const int width = 30;
    // For example, a fraction of 0.5 gives 15 '#' followed by 15 spaces.
    int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), ' ');
    // "\r" returns to the start of the line so each draw overwrites the last; the trailing spaces
    // cover leftovers of a longer earlier line.
    std::fprintf(stderr, "\r[%s] %5.1f%%  %s / %s  %s/s   ", bar.c_str(), fraction * 100,
                 Size(fraction * static_cast<double>(total)).c_str(), Size(static_cast<double>(total)).c_str(),
                 Size(rate).c_str());
    drawn_ = true;
  }
  void Finish() {
    // The newline is written only after a drawn bar, so the result line starts on a line of its
    // own.
    if (drawn_) std::fprintf(stderr, "\n");
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // A zero time point makes the first Draw always pass the 100 ms check.
  std::chrono::steady_clock::time_point last_{};
  int64_t first_ = -1;
  bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Stays 0 when --workers is absent and is passed to the session as is.
  int workers = 0;
  std::string md5, url, output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option needs a following argument; "--workers" or "--md5" given last falls through to the
    // dash branch and prints usage.
    if (arg == "--workers" && i + 1 < argc) {
      workers = std::atoi(argv[++i]);
      // atoi gives 0 for text such as "abc", which leads to usage, as does any negative number.
      if (workers <= 0) return Usage();
    } else if (arg == "--md5" && i + 1 < argc) {
      // The digest is lower-cased before it is handed to checkMD5.
      md5 = util::ToLowerAscii(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (url.empty()) {
      url = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (url.empty() || output.empty()) return Usage();

  // libcurl is initialised once, before the session starts any transfer.
  curl_global_init(CURL_GLOBAL_ALL);
  LogToFileOnly(output + ".log");

  CDownLoadImpl session;
  session.setWorkerCount(workers);
  ProgressBar bar;
  // Without a terminal on standard error, no callback is set, so redirected output holds no
  // progress lines.
  if (platform::IsTerminal(platform::StandardStream::Error))
    session.setProgressCallback([&bar](int64_t downloaded, int64_t total) { bar.Draw(downloaded, total); });
  std::string cdnSummary;
  int result = session.SuperDownloadFile(url, output, cdnSummary);
  bar.Finish();

  bool digestOk = true;
  // The digest is checked only for a successful download; a failed one keeps digestOk true but
  // still exits 1 through `result`.
  if (result == kDownloadSuccess && !md5.empty()) {
    digestOk = CDownLoadImpl::checkMD5(output, md5, "", "brindle-fetch");
    if (!digestOk) std::fprintf(stderr, "md5 mismatch: got %s\n", CDownLoadImpl::fileMd5(output).c_str());
  }
  if (!cdnSummary.empty()) std::fprintf(stderr, "cdn: %s\n", cdnSummary.c_str());
  const std::string& detail = session.failureDetail();
  // Prints "result: <code> (<text>)", adding ": <detail>" only when the session recorded a failure
  // detail.
  std::fprintf(stderr, "result: %d (%s%s%s)\n", result, download::ResultText(result), detail.empty() ? "" : ": ",
               detail.c_str());
  curl_global_cleanup();
  return result == kDownloadSuccess && digestOk ? 0 : 1;
}
