// The analytics and report services the installer posts to:
//   collector       POST /collect and the test path /collector (funnel envelopes): 200
//   ga4             POST /g/collect (GA4 hits in the query): 204
//   alert-service   POST /api/exception/send (form-encoded exception reports): 200
//   log-upload      POST /v1/productLogUpload (multipart form; the ZIP is kept): 200
// Each answers its default status unless a test sets another (SetStatus; a count makes it
// temporary) or a delay (SetDelayMs, to hold a sender mid-request). Every request is recorded
// by the server as usual; the log-upload role also notes the form fields and keeps the
// uploaded files for inspection. The collector and ga4 roles also write what they receive to a
// FunnelJournal when given one (both the same: one file per installer run).
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/testserver/FunnelJournal.h"
#include "tools/testserver/TestServer.h"

namespace testserver {

// Common behaviour: a fixed set of POST paths, a status and a delay a test can change.
class ServiceRole : public Role {
 public:
  ServiceRole(std::string name, std::vector<std::string> paths, int defaultStatus);
  std::string Name() const override { return name_; }
  void Install(TestServer& server) override;
  // Keys: "status" (N), "delay" (milliseconds).
  bool Configure(const std::string& key, const std::string& value) override;

  // Answers `status` to the next `times` requests (-1: from now on).
  void SetStatus(int status, int times = -1);
  void SetDelayMs(int64_t ms);
  // Where the role keeps what it received; before Start. Only the collector and ga4 write.
  void SetJournal(std::shared_ptr<FunnelJournal> journal) { journal_ = std::move(journal); }

 protected:
  // Fills the response of an accepted request; the status is already set.
  virtual void Answer(const httplib::Request& req, httplib::Response& res);
  TestServer* server_ = nullptr;
  std::shared_ptr<FunnelJournal> journal_;

 private:
  int TakeStatus();

  const std::string name_;
  const std::vector<std::string> paths_;
  const int defaultStatus_;
  std::mutex mutex_;
  std::deque<int> temporary_;
  int status_;
  int64_t delayMs_ = 0;
};

class CollectorRole : public ServiceRole {
 public:
  static constexpr const char* kName = "collector";
  CollectorRole() : ServiceRole(kName, {"/collect", "/collector"}, 200) {}

 protected:
  void Answer(const httplib::Request& req, httplib::Response& res) override;
};

class Ga4Role : public ServiceRole {
 public:
  static constexpr const char* kName = "ga4";
  Ga4Role() : ServiceRole(kName, {"/g/collect"}, 204) {}

 protected:
  void Answer(const httplib::Request& req, httplib::Response& res) override;
};

class AlertServiceRole : public ServiceRole {
 public:
  static constexpr const char* kName = "alert-service";
  AlertServiceRole() : ServiceRole(kName, {"/api/exception/send"}, 200) {}

 protected:
  void Answer(const httplib::Request& req, httplib::Response& res) override;
};

struct UploadedFile {
  std::string fileName;  // as the form named it
  std::string content;   // the bytes (a ZIP archive)
  std::string productId, version, catalogue;
};

// Notes per request: "file_name", "file_size", "product_id", "version", "catalogue" ("<none>"
// when the part is missing), "parts" (the part names, comma-separated, sorted).
class LogUploadRole : public ServiceRole {
 public:
  static constexpr const char* kName = "log-upload";
  LogUploadRole() : ServiceRole(kName, {"/v1/productLogUpload"}, 200) {}
  std::vector<UploadedFile> Uploads() const;

 protected:
  void Answer(const httplib::Request& req, httplib::Response& res) override;

 private:
  mutable std::mutex uploadsMutex_;
  std::vector<UploadedFile> uploads_;
};

}  // namespace testserver
