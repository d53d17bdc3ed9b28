/*
 * Stores remote lengths by URL in one heap-allocated map behind a mutex, shared by every thread of
 * the process.
 */
#include "download/ContentLengthMemo.h"

#include <map>
#include <mutex>

namespace download {

namespace {
struct Memo {
  std::mutex mutex;
  std::map<std::string, int64_t> lengths;
};
Memo& TheMemo() {
  static Memo* memo = new Memo();  // never destroyed: reports may run during process exit
  return *memo;
}
}  // namespace

void RememberContentLength(const std::string& url, int64_t length) {
  // A length of 0 is never stored because FindContentLength uses 0 for not found; negative lengths
  // are stored.
  if (url.empty() || length == 0) return;
  Memo& memo = TheMemo();
  std::lock_guard<std::mutex> lock(memo.mutex);
  memo.lengths[url] = length;
}

int64_t FindContentLength(const std::string& url) {
  Memo& memo = TheMemo();
  std::lock_guard<std::mutex> lock(memo.mutex);
  auto it = memo.lengths.find(url);
  return it == memo.lengths.end() ? 0 : it->second;
}

void ForgetContentLengths() {
  Memo& memo = TheMemo();
  std::lock_guard<std::mutex> lock(memo.mutex);
  memo.lengths.clear();
}

}  // namespace download
