// The analytics library: posts funnel documents to the collector (in its envelope) and GA4
// hits to the GA4 endpoint. One object lives from CreateExportObj to DestroyExportObj; its
// operations may run on several threads at once (each post has its own transfer handle).
//
// The virtual functions keep their historical slot order, 0 to 13: slots 2 to 10 are service
// requests this program never makes and do nothing.
#pragma once

#include <mutex>
#include <string>

#include "telemetry/weblog/CurlHttpClient.h"

namespace telemetry::weblog {

class WebLog {
 public:
  // `folder` is the WebLog folder ("test" and "proxy.txt" are looked up there, and count only
  // when nobody but us or root could have written them); by default the folder beside the
  // executable.
  WebLog();
  explicit WebLog(std::string folder);
  WebLog(const WebLog&) = delete;
  WebLog& operator=(const WebLog&) = delete;

  // 0: an older usage report. This program keeps no such service: it sends nothing, returns -1.
  virtual int UsageReport(int a, int one, const char* text1, int b, int c, int d, const char* text2,
                          const char* text3, int e, int f);
  // 1: a user query that fills the two outputs. No such service here: leaves both unset, -1.
  virtual int QueryUser(std::string* userId, std::string* userGuid);
  // 2..10: unused service requests.
  virtual int Reserved2();
  virtual int Reserved3();
  virtual int Reserved4();
  virtual int Reserved5();
  virtual int Reserved6();
  virtual int Reserved7();
  virtual int Reserved8();
  virtual int Reserved9();
  virtual int Reserved10();
  // 11: wraps a funnel document in the collector envelope and posts it. 0 on HTTP 200; the
  // libcurl code when the transfer failed; else the status minus 200.
  virtual int SoftDataReport(const std::string& json);
  // 12: sends one GA4 hit text. 0 on HTTP 204; -1 any other status; -3 transfer failed;
  // -2 empty text.
  virtual int SendGa4Hit(const std::string& hitText);
  // 13
  virtual ~WebLog();

  const std::string& folder() const { return folder_; }

  // The process-wide session id ("" until the first post made one).
  static std::string SessionId();

 private:
  std::string CachedUid();
  std::string ReadProxy() const;

  std::string folder_;
  std::mutex uidMutex_;
  std::string uid_;
  CurlHttpClient client_;  // the GA4 sender's own client; the proxy stays set on it
};

// Percent-encodes every byte except ASCII letters, digits and ! & ' ( ) * - . = _ ~, with
// lower-case hex digits ("%2f").
std::string EncodeHitText(const std::string& text);

}  // namespace telemetry::weblog
