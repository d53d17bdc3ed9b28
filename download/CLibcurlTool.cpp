#include "download/CLibcurlTool.h"

#include <cstring>
#include <map>

#include "core/Log.h"
#include "download/CDownloadThread.h"
#include "download/CTask.h"
#include "platform/Platform.h"
#include "util/Strings.h"

#ifndef BRINDLE_CA_BUNDLE
#define BRINDLE_CA_BUNDLE ""
#endif

namespace download {
const core::SettingKey kCaBundleSetting{"Download", "CaBundle", BRINDLE_CA_BUNDLE};
}  // namespace download

namespace {

constexpr const char* kInitFail = " curl easy init fail !!!";

size_t AppendTo(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The line is the header `name` ("name:" at its start, in any case; HTTP/2 sends lower case).
bool IsHeader(const std::string& line, const std::string& name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         util::EqualsIgnoreCaseAscii(line.substr(0, name.size()), name);
}

// Status of a status line ("HTTP/1.1 206 Partial Content", "HTTP/2 206"); 0 when not one.
long StatusOfLine(const std::string& line) {
  if (line.compare(0, 5, "HTTP/") != 0) return 0;
  auto space = line.find(' ');
  return space == std::string::npos ? 0 : static_cast<long>(util::ParseLeadingInt(line.substr(space + 1)));
}

// First byte of "Content-Range: bytes A-B/T"; -1 when the line does not have that form.
int64_t RangeStartOfLine(const std::string& line) {
  auto colon = line.find(':');
  if (colon == std::string::npos) return -1;
  std::string value = util::Trim(line.substr(colon + 1));
  if (!util::StartsWith(util::ToLowerAscii(value), "bytes ")) return -1;
  value = util::Trim(value.substr(6));
  auto dash = value.find('-');
  int64_t start = 0;
  if (dash == std::string::npos || !util::ParseInt64(value.substr(0, dash), &start)) return -1;
  return start;
}

// The text of `line` from `from` up to its "\r\n" (or its end).
std::string UpToLineEnd(const std::string& line, size_t from) {
  if (from >= line.size()) return "";
  auto end = line.find("\r\n", from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

void AddToTrace(CTask* task, const std::string& text, bool prepend) {
  if (task->CdnTrace.empty())
    task->CdnTrace = text;
  else
    task->CdnTrace = prepend ? text + "/" + task->CdnTrace : task->CdnTrace + "/" + text;
  if (task->CdnTrace == task->CdnResult) task->CdnTrace.clear();
}

}  // namespace

CLibcurlTool::CLibcurlTool(CURL* curl) : curl_(curl) {}

CLibcurlTool::~CLibcurlTool() {
  if (curl_) curl_easy_cleanup(curl_);
}

CURLcode CLibcurlTool::applyTls(CURL* curl) {
  CURLcode code = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string bundle = core::Settings::Get(download::kCaBundleSetting);
  if (code == CURLE_OK && !bundle.empty()) code = curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
  return code;
}

namespace {
// The options both GET forms share after the reset: body GET (headOnly false) or head probe.
void SetGetOptions(CURL* curl, const std::string& url, bool headOnly, std::string* buffer) {
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, headOnly ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_HEADER, headOnly ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  if (headOnly) {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, buffer);
}
}  // namespace

CURLcode CLibcurlTool::httpGet(const std::string& url, std::string& body) { return httpGetWithin(url, body, 0); }

CURLcode CLibcurlTool::httpGetWithin(const std::string& url, std::string& body, int64_t timeLimitMs) {
  if (!curl_) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  std::string buffer;
  SetGetOptions(curl_, url, false, &buffer);
  if (timeLimitMs > 0) curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimitMs));
  CURLcode code = applyTls(curl_);
  if (code != CURLE_OK) return code;
  code = curl_easy_perform(curl_);
  body = buffer;
  return code;
}

CURLcode CLibcurlTool::httpGet(const std::string& url, std::string& heads, long& status) {
  if (!curl_) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  std::string buffer;
  SetGetOptions(curl_, url, true, &buffer);
  CURLcode code = applyTls(curl_);
  if (code != CURLE_OK) {
    figureError(code);
    return code;
  }
  code = curl_easy_perform(curl_);
  status = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  heads = buffer.substr(0, kProbeTextLimit);
  if (code != CURLE_OK) figureError(code);
  return code;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, int64_t first, int64_t last,
                                           CDownloadThread* thread) {
  CTask* task = thread->currentTask();
  std::string range = std::to_string(first) + "-" + std::to_string(last);
  LOG(INFO) << " Request Range: (" << task->TaskId.load() << ", " << (last - first) << ") " << range;
  if (!curl_) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  curl_easy_reset(curl_);
  thread->answer() = SegmentAnswer{};
  thread->answer().askedFirst = first;
  struct curl_slist* headers = curl_slist_append(nullptr, kUserAgentHeader);
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 3L);
  curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, downloadFunc);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, thread);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, HeaderCallback);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, thread);
  CURLcode code = applyTls(curl_);
  if (code == CURLE_OK) code = curl_easy_perform(curl_);
  if (code != CURLE_OK) figureError(code);
  // The handle keeps a pointer to the list until the next reset: drop it from the handle
  // before freeing it.
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  return code;
}

CURLcode CLibcurlTool::HttpPost(const std::string& url, const std::string& body, std::string& response) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  std::string buffer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 8L);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
  CURLcode code = applyTls(curl);
  if (code == CURLE_OK) code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  response = buffer;
  return code;
}

std::string CLibcurlTool::errorText(CURLcode code) {
  static const std::map<int, const char*> texts = {
      {1, " ProtoControl Unsupport!"},
      {2, " Init Failed!"},
      {3, " Curl RemotePath Error"},
      {4, " libcurl InitFailed，Please Try again!"},
      {5, " Cannt resovlve proxy!"},
      {6, " cannt resovlve server!"},
      {7, " Curl Connect Server Error"},
      {8, " FTP服务器非法回复"},
      {9, " Acess Denied!"},
      {10, " FTP连接失败"},
      {11, " FTP服务器未知回复"},
      {12, " FTP连接超时"},
      {13, " Curl unknow error!"},
      {14, " Curl unknow error!"},
      {15, " 内部故障"},
      {16, " HTTP2错误"},
      {17, " FTP获取传输类型失败"},
      {18, " 服务器返回文件大小非法"},
      {22, " HTTP请求错误"},
      {23, " 接收数据错误"},
      {25, " 上传数据错误"},
      {26, " 本地文件读取错误"},
      {27, " 内存不足"},
      {28, " Curl Time out"},
      {30, " FTP端口失败"},
      {33, " 请求的数据范围错误"},
  };
  auto it = texts.find(static_cast<int>(code));
  if (it != texts.end()) return it->second;
  return " Curl Else Error: " + std::to_string(static_cast<int>(code));
}

void CLibcurlTool::figureError(CURLcode code) { LOG(INFO) << errorText(code); }

size_t CLibcurlTool::downloadFunc(char* data, size_t size, size_t count, void* user) {
  auto* thread = static_cast<CDownloadThread*>(user);
  CTask* task = thread->currentTask();
  SegmentAnswer& answer = thread->answer();
  const size_t n = size * count;
  if (!answer.checked) {
    // Only the asked range may reach the file: not an error page, not a whole file sent
    // with 200, not a range that starts elsewhere.
    answer.checked = true;
    answer.accepted = answer.status == 206 && answer.rangeStart == answer.askedFirst &&
                      answer.askedFirst == task->DownloadedPos.load();
    if (!answer.accepted)
      LOG(INFO) << " Thread: " << task->TaskId.load() << " refused answer: status " << answer.status
                << ", range start " << answer.rangeStart << ", asked " << answer.askedFirst;
  }
  if (!answer.accepted) return 0;

  platform::NamedMutex* mutex = thread->fileMutex();
  if (mutex) mutex->Lock(-1);
  const int64_t pos = task->DownloadedPos.load();
  size_t toWrite = n;
  bool reachesEnd = false;
  if (pos + static_cast<int64_t>(n) > task->EndPos) {
    toWrite = static_cast<size_t>(std::max<int64_t>(0, task->EndPos - pos + 1));
    reachesEnd = true;
  }
  size_t written = 0;
  if (toWrite > 0 && std::fseek(thread->file(), static_cast<long>(pos), SEEK_SET) == 0)
    written = std::fwrite(data, 1, toWrite, thread->file());
  // The position only ever claims bytes that were handed to the file.
  if (reachesEnd && written == toWrite) {
    task->DownloadedPos.store(task->EndPos);
    task->endByteWritten.store(true);
  } else {
    task->DownloadedPos.store(pos + static_cast<int64_t>(written));
  }
  if (mutex) mutex->Unlock();

  if (written != n) {
    LOG(INFO) << " Thread: " << task->TaskId.load() << " Write Error. Task id：" << task->TaskId.load()
              << " Download to:" << task->DownloadedPos.load() << " Receive:" << n << " Write:" << written
              << " Task EndPos:" << task->EndPos;
  }
  return written;
}

size_t CLibcurlTool::HeaderCallback(char* data, size_t size, size_t count, void* user) {
  auto* thread = static_cast<CDownloadThread*>(user);
  CTask* task = thread->currentTask();
  const size_t n = size * count;
  if (!data || n == 0) return n;
  std::string line(data, n);

  // Every response head (a redirect's too) starts afresh; the last one is what the body
  // writer checks.
  SegmentAnswer& answer = thread->answer();
  if (long status = StatusOfLine(line)) {
    answer.status = status;
    answer.rangeStart = -1;
  } else if (IsHeader(line, "Content-Range")) {
    answer.rangeStart = RangeStartOfLine(line);
  }

  if (task->ContentLength == 0) return n;
  if (line.find("CF-RAY:") != std::string::npos) {
    auto dash = line.find('-', 7);
    if (dash != std::string::npos) AddToTrace(task, UpToLineEnd(line, dash + 1), true);
    return n;
  }
  if (line.find("CF-Cache-Status:") != std::string::npos) {
    AddToTrace(task, UpToLineEnd(line, 17), false);
    return n;
  }
  // The total must match. Only the header itself counts: a line that merely names it
  // ("Access-Control-Expose-Headers: Content-Range") is not an answer about the range.
  if (IsHeader(line, "Content-Range")) {
    auto slash = line.rfind('/');
    if (slash == std::string::npos) {
      LOG(INFO) << " HeaderCallback error2: " << line;
      return 0;
    }
    int64_t total = util::ParseLeadingInt(line.substr(slash + 1));
    if (total == task->ContentLength) return n;
    LOG(INFO) << " HeaderCallback error1: " << task->ContentLength << " != " << line;
    return 0;
  }
  return n;
}
