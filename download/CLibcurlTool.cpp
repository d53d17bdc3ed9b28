/*
 * Carries out the program's HTTP requests over libcurl. Each request begins afresh on the one
 * transfer object, except HttpPost, which makes its own. It sets its own time limits and calls
 * Perform only when set-up succeeded. For a segment, HeaderCallback rebuilds the thread's
 * SegmentAnswer from each response head and adds CF-RAY and CF-Cache-Status values to the task's
 * trace. downloadFunc checks the first body block against that answer once, then writes each
 * accepted block at the task's DownloadedPos and advances it, clipping at EndPos. Returning fewer
 * bytes than given makes libcurl fail the transfer, and the reason is left in answer.refusal.
 */
#include "download/CLibcurlTool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "download/CDownloadThread.h"
#include "download/CTask.h"
#include "http/HeaderLine.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace {

constexpr const char* kInitFail = " curl easy init fail !!!";

// First byte of a Content-Range value "bytes A-B/T"; -1 when it does not have that form.
int64_t RangeStartOf(const std::string& value) {
  // The prefix test runs on a lower-cased copy, so "Bytes " also matches; substr(6) skips those
  // six characters. Example: "bytes 100-199/1000" trims to "100-199/1000", the dash is at index 3,
  // and "100" parses to 100.
  if (!util::StartsWith(util::ToLowerAscii(value), "bytes ")) return -1;
  std::string range = util::Trim(value.substr(6));
  auto dash = range.find('-');
  int64_t start = 0;
  // A missing dash or an unparsable start gives -1, which no asked first byte of 0 or more can
  // equal, so downloadFunc refuses such an answer.
  if (dash == std::string::npos || !util::ParseInt64(range.substr(0, dash), &start)) return -1;
  return start;
}

// Joins trace parts with "/", and prepend puts the new part first. Example: with trace "X",
// prepending "Y" gives "Y/X" and appending "Y" gives "X/Y".
void AddToTrace(CTask* task, const std::string& text, bool prepend) {
  if (task->CdnTrace.empty())
    task->CdnTrace = text;
  else
    task->CdnTrace = prepend ? text + "/" + task->CdnTrace : task->CdnTrace + "/" + text;
  // A trace that merely equals CdnResult is cleared, so only a trace that differs from it remains.
  if (task->CdnTrace == task->CdnResult) task->CdnTrace.clear();
}

}  // namespace

CLibcurlTool::CLibcurlTool(bool withHandle) : transfer_(withHandle) {}

CLibcurlTool::~CLibcurlTool() = default;

CURLcode CLibcurlTool::httpGet(const std::string& url, std::string& body) {
  if (!transfer_.ok()) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  std::string buffer;
  CURLcode code = transfer_.Begin(url, http::Limits{});
  transfer_.ReceiveText(&buffer);
  // Perform is skipped when Begin failed, yet `body` is still overwritten with whatever the buffer
  // holds, possibly nothing.
  if (code == CURLE_OK) code = transfer_.Perform();
  body = buffer;
  return code;
}

CURLcode CLibcurlTool::httpGet(const std::string& url, ProbeAnswer& answer) {
  if (!transfer_.ok()) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  http::Limits limits;
  limits.connectTimeoutSeconds = 5;
  limits.timeLimitMs = 20000;
  CURLcode code = transfer_.Begin(url, limits);
  std::string ignored;
  transfer_.ReceiveText(&ignored);
  // CURLOPT_NOBODY makes libcurl send a HEAD request, so only heads arrive; if Begin or this
  // option fails, nothing is sent and `answer` is not filled.
  if (code == CURLE_OK) code = curl_easy_setopt(transfer_.handle(), CURLOPT_NOBODY, 1L);
  if (code != CURLE_OK) {
    figureError(code);
    return code;
  }
  code = transfer_.Perform();
  // The answer is filled after Perform whatever its result, so a failed probe still reports the
  // status, URL and heads gathered so far.
  answer.status = transfer_.status();
  answer.effectiveUrl = transfer_.effectiveUrl();
  answer.redirects = transfer_.redirectCount();
  answer.heads = transfer_.heads();
  if (code != CURLE_OK) figureError(code);
  return code;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, int64_t first, int64_t last,
                                           CDownloadThread* thread, const std::atomic<bool>* cancel) {
  CTask* task = thread->currentTask();
  // libcurl's range is inclusive, so first 0 and last 99 ask for 100 bytes, while the log prints
  // last − first, 99.
  std::string range = std::to_string(first) + "-" + std::to_string(last);
  LOG(INFO) << " Request Range: (" << task->TaskId.load() << ", " << (last - first) << ") " << range;
  if (!transfer_.ok()) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  // The answer is cleared before each attempt so the previous attempt's checks do not carry over;
  // askedFirst is what downloadFunc compares a 206 start against.
  thread->answer() = SegmentAnswer{};
  thread->answer().askedFirst = first;
  http::Limits limits;
  limits.connectTimeoutSeconds = 3;
  limits.timeLimitMs = 20000;
  CURLcode code = transfer_.Begin(url, limits);
  CURL* curl = transfer_.handle();
  struct curl_slist* headers = curl_slist_append(nullptr, kUserAgentHeader);
  curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, downloadFunc);
  // Both callbacks receive the CDownloadThread, and through it they reach the current task, its
  // answer and the file.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, thread);
  // Larger blocks: fewer receive calls, fewer writes.
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  transfer_.OnHeader(HeaderCallback, thread);
  if (cancel) transfer_.CancelWhen(cancel);
  // The options above are set even when Begin failed, but Perform runs only after a successful
  // Begin; the header list is freed on every path below.
  if (code == CURLE_OK) code = transfer_.Perform();
  if (code != CURLE_OK) figureError(code);
  // The handle keeps a pointer to the list until the next reset: drop it from the handle
  // before freeing it.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  return code;
}

CURLcode CLibcurlTool::HttpPost(const std::string& url, const std::string& body, std::string& response) {
  // A separate Transfer means a POST never touches transfer_'s handle or options.
  http::Transfer post;  // its own handle, released with it
  if (!post.ok()) {
    LOG(INFO) << kInitFail;
    return CURLE_FAILED_INIT;
  }
  http::Limits limits;
  limits.connectTimeoutSeconds = 8;
  limits.timeLimitMs = 10000;
  limits.maxRedirects = -1;
  std::string buffer;
  CURLcode code = post.Begin(url, limits);
  post.ReceiveText(&buffer);
  if (code == CURLE_OK) code = curl_easy_setopt(post.handle(), CURLOPT_POST, 1L);
  // CURLOPT_POSTFIELDS keeps the pointer without copying the data, so `body` must stay alive until
  // Perform returns, which holds because both live through this call.
  if (code == CURLE_OK) code = curl_easy_setopt(post.handle(), CURLOPT_POSTFIELDS, body.c_str());
  if (code == CURLE_OK) code = post.Perform();
  // As with the body GET, `response` is overwritten even when the request failed.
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
  // Codes are looked up by number; any code not in the table, such as 35, gives " Curl Else Error:
  // 35".
  auto it = texts.find(static_cast<int>(code));
  if (it != texts.end()) return it->second;
  return " Curl Else Error: " + std::to_string(static_cast<int>(code));
}

void CLibcurlTool::figureError(CURLcode code) { LOG(INFO) << errorText(code); }

size_t CLibcurlTool::downloadFunc(char* data, size_t size, size_t count, void* user) {
  auto* thread = static_cast<CDownloadThread*>(user);
  CTask* task = thread->currentTask();
  SegmentAnswer& answer = thread->answer();
  // size × count is the block length; returning any other count makes libcurl end the transfer
  // with a write error.
  const size_t n = size * count;
  if (!answer.checked) {
    // Only the asked range may reach the file: not an error page, not a range that starts
    // elsewhere, not a body the server compressed (the engine never asks for compression,
    // so such a body is not the file's bytes). A whole file sent with 200 fits only a
    // segment that starts at byte 0: it is written from there, whatever was asked.
    answer.checked = true;
    const bool identity = answer.encoding.empty() || util::EqualsIgnoreCaseAscii(answer.encoding, "identity");
    // An unknown length (negative) or one equal to the file length counts as the whole file; a 200
    // with any other length does not.
    const bool wholeFile = answer.status == 200 &&
                           (answer.contentLength < 0 || answer.contentLength == task->ContentLength);
    // A 200 to a segment ending before the file's end shows that ranges are ignored, and the
    // shared flag is set even when this segment cannot use the body. Example: EndPos 999 with
    // ContentLength 4000 sets it, while the last segment, whose EndPos equals ContentLength, does
    // not.
    if (answer.status == 200 && task->EndPos < task->ContentLength) thread->shared().rangesIgnored.store(true);
    if (identity && wholeFile && task->StartPos == 0) {
      answer.accepted = true;
      // A retry of the first segment that had already moved is rewound to 0 because the body
      // starts at byte 0 again; endByteWritten is cleared with it so isComplete cannot hold before
      // the new bytes land.
      if (task->DownloadedPos.load() != 0) {
        LOG(INFO) << " Thread: " << task->TaskId.load() << " the server sent the whole file: from byte 0 again";
        task->endByteWritten.store(false);
        task->DownloadedPos.store(0);
      }
    } else {
      // Example: asked 500, Content-Range "bytes 500-999/4000" and DownloadedPos 500 is accepted,
      // while a start of 0, or DownloadedPos 700, is refused.
      answer.accepted = identity && answer.status == 206 && answer.rangeStart == answer.askedFirst &&
                        answer.askedFirst == task->DownloadedPos.load();
    }
    if (!answer.accepted) {
      LOG(INFO) << " Thread: " << task->TaskId.load() << " refused answer: status " << answer.status
                << ", range start " << answer.rangeStart << ", asked " << answer.askedFirst
                << (identity ? "" : ", encoding " + answer.encoding);
      // The reasons are tested in order: encoding first, then a 200, then any other non-206
      // status, otherwise the start mismatch.
      answer.refusal = !identity              ? "the server compressed the answer (" + answer.encoding + ")"
                       : answer.status == 200 ? "the server ignored the asked range"
                       : answer.status != 206 ? "the server answered " + std::to_string(answer.status)
                                              : "the answer started at byte " + std::to_string(answer.rangeStart) +
                                         ", not " + std::to_string(answer.askedFirst);
    }
  }
  // Once refused, every block returns 0, so libcurl aborts at the first one and nothing reaches
  // the file.
  if (!answer.accepted) return 0;

  // Writes go to their own position: no lock, no shared file position.
  const int64_t pos = task->DownloadedPos.load();
  size_t toWrite = n;
  bool reachesEnd = false;
  // Bytes past EndPos are cut off. Example: pos 900, EndPos 999 and n 256 give toWrite 999 − 900 +
  // 1 = 100 and reachesEnd.
  if (pos + static_cast<int64_t>(n) > task->EndPos) {
    toWrite = static_cast<size_t>(std::max<int64_t>(0, task->EndPos - pos + 1));
    reachesEnd = true;
  }
  int error = 0;
  const size_t written = toWrite > 0 ? thread->file()->WriteAt(data, toWrite, pos, &error) : 0;
  // The position only ever claims bytes that were handed to the file.
  if (reachesEnd && written == toWrite) {
    task->DownloadedPos.store(task->EndPos);
    task->endByteWritten.store(true);
  } else {
    // A short or failed write advances only by what was written, so a retry asks from the first
    // byte not yet in the file.
    task->DownloadedPos.store(pos + static_cast<int64_t>(written));
  }

  // Logs whenever fewer than n bytes were written, including a clipped end block.
  if (written != n) {
    LOG(INFO) << " Thread: " << task->TaskId.load() << " Write Error. Task id：" << task->TaskId.load()
              << " Download to:" << task->DownloadedPos.load() << " Receive:" << n << " Write:" << written
              << " Task EndPos:" << task->EndPos;
  }
  // Only falling short of toWrite counts as a file error; a failure without an error code is
  // recorded as EIO so that writeError() is non-zero.
  if (written < toWrite) {
    thread->shared().noteWriteError(error ? error : EIO);
    answer.refusal = std::string("writing the file failed: ") + std::strerror(error ? error : EIO);
  }
  // Returning less than n ends the transfer; after a clipped end block this stops the download at
  // EndPos, with libcurl reporting a write error.
  return written;
}

size_t CLibcurlTool::HeaderCallback(char* data, size_t size, size_t count, void* user) {
  auto* thread = static_cast<CDownloadThread*>(user);
  CTask* task = thread->currentTask();
  const size_t n = size * count;
  // A null or empty line is passed back unchanged, so libcurl carries on.
  if (!data || n == 0) return n;
  const std::string line(data, n);

  // Every response head (a redirect's too) starts afresh; the last one is what the body
  // writer checks. Header names are matched whole and in any case (HTTP/2 sends them in
  // lower case).
  SegmentAnswer& answer = thread->answer();
  std::string value;
  // A status line starts a new response head, whether a redirect's or the final one, so the answer
  // is rebuilt keeping only askedFirst, which the request set.
  if (long status = http::StatusOfLine(line)) {
    const int64_t askedFirst = answer.askedFirst;
    answer = SegmentAnswer{};
    answer.askedFirst = askedFirst;
    answer.status = status;
  } else if (http::IsHeader(line, "Content-Range", &value)) {
    answer.rangeStart = RangeStartOf(value);
  } else if (http::IsHeader(line, "Content-Encoding", &value)) {
    answer.encoding = value;
  } else if (http::IsHeader(line, "Content-Length", &value)) {
    // An unparsable length becomes -1, the unknown value that downloadFunc's whole-file test
    // accepts.
    if (!util::ParseInt64(value, &answer.contentLength)) answer.contentLength = -1;
  }

  // With no known file length there is no total to compare against, and no trace is kept.
  if (task->ContentLength == 0) return n;
  if (http::IsHeader(line, "CF-RAY", &value)) {
    auto dash = value.find('-');
    // Only the part after the first dash is kept, placed in front of the trace; for example,
    // "abc-XYZ" adds "XYZ".
    if (dash != std::string::npos) AddToTrace(task, value.substr(dash + 1), true);
    return n;
  }
  if (http::IsHeader(line, "CF-Cache-Status", &value)) {
    AddToTrace(task, value, false);
    return n;
  }
  // Content-Range is read a second time, now for its total. A missing '/' or a total other than
  // ContentLength aborts the transfer by returning 0; for example, "bytes 0-99/5000" aborts for a
  // 4000-byte file.
  if (http::IsHeader(line, "Content-Range", &value)) {
    auto slash = value.rfind('/');
    if (slash == std::string::npos) {
      LOG(INFO) << " HeaderCallback error2: " << line;
      answer.refusal = "the answer's range gave no file length";
      return 0;
    }
    int64_t total = util::ParseLeadingInt(value.substr(slash + 1));
    if (total == task->ContentLength) return n;
    LOG(INFO) << " HeaderCallback error1: " << task->ContentLength << " != " << line;
    answer.refusal = "the server gave the file's length as " + value.substr(slash + 1) + ", not " +
                     std::to_string(task->ContentLength);
    return 0;
  }
  return n;
}
