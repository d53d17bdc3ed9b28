/*
 * Stub HTTP services for the test server: Install registers one POST handler per path, and each
 * request sleeps the configured delay, takes a status, then lets the virtual Answer fill the body.
 * TakeStatus hands out queued one-shot statuses first and falls back to the standing one, so a
 * test can fail a fixed number of requests and then recover. Status, queue and delay sit under
 * `mutex_`, shared between the test thread and the server's handler threads; the log-upload role
 * keeps its uploads under a separate lock. The collector and ga4 roles pass each request on to the
 * journal after answering it.
 */
#include "tools/testserver/CollectorRoles.h"

#include <httplib.h>

#include <cstdlib>

namespace testserver {

ServiceRole::ServiceRole(std::string name, std::vector<std::string> paths, int defaultStatus)
    : name_(std::move(name)), paths_(std::move(paths)), defaultStatus_(defaultStatus), status_(defaultStatus) {}

void ServiceRole::Install(TestServer& server) {
  server_ = &server;
  for (const std::string& path : paths_) {
    // The handler captures `this`, so the role must outlive any request the server can still
    // dispatch to it.
    server.Post(path, [this](const httplib::Request& req, httplib::Response& res) {
      int64_t delay = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        delay = delayMs_;
      }
      if (delay > 0) server_->SleepUnlessStopping(delay);
      // The status is taken after the delay, so a status set while a request is held applies to
      // that same request.
      res.status = TakeStatus();
      Answer(req, res);
    });
  }
}

// Only a whole decimal number of zero or more is accepted: "", "12x" and "-1" return false.
// Because strtoll skips leading blanks and takes a '+', " 5" and "+5" pass. A status set this way
// is permanent (times = -1).
bool ServiceRole::Configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  long long number = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || number < 0) return false;
  if (key == "status") {
    SetStatus(static_cast<int>(number));
    return true;
  }
  if (key == "delay") {
    SetDelayMs(number);
    return true;
  }
  return false;
}

// With a negative count, any queued statuses are dropped and the standing status is replaced.
// Otherwise `times` copies are appended: SetStatus(500, 2) answers 500 to the next two requests,
// then the standing status again. A count of 0 changes nothing.
void ServiceRole::SetStatus(int status, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (times < 0) {
    temporary_.clear();
    status_ = status;
    return;
  }
  temporary_.insert(temporary_.end(), static_cast<size_t>(times), status);
}

void ServiceRole::SetDelayMs(int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  delayMs_ = ms;
}

// Queued statuses are used oldest first, one per request.
int ServiceRole::TakeStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (temporary_.empty()) return status_;
  int status = temporary_.front();
  temporary_.pop_front();
  return status;
}

void ServiceRole::Answer(const httplib::Request&, httplib::Response& res) {
  // Error statuses (400 and up) get a short plain-text body; all other statuses go out with no
  // body.
  if (res.status >= 400) res.set_content("error", "text/plain");
}

void CollectorRole::Answer(const httplib::Request& req, httplib::Response& res) {
  ServiceRole::Answer(req, res);
  // The journal records the status that was actually answered, because Answer runs after the
  // status is set. With no journal nothing is written.
  if (journal_) journal_->RecordFunnel(req.path, req.body, res.status);
}

void Ga4Role::Answer(const httplib::Request& req, httplib::Response& res) {
  ServiceRole::Answer(req, res);
  if (!journal_) return;
  // The raw query (everything after the first '?', or "" if there is none) is journalled next to
  // the parsed parameters.
  const size_t q = req.target.find('?');
  journal_->RecordGa4(req.path, q == std::string::npos ? "" : req.target.substr(q + 1), req.params, res.status);
}

void AlertServiceRole::Answer(const httplib::Request&, httplib::Response& res) {
  // Only 200 yields code 0. Any other status, including a 2xx such as 204, yields code 1.
  res.set_content(res.status == 200 ? "{\"code\":0}" : "{\"code\":1}", "application/json");
}

std::vector<UploadedFile> LogUploadRole::Uploads() const {
  std::lock_guard<std::mutex> lock(uploadsMutex_);
  return uploads_;
}

void LogUploadRole::Answer(const httplib::Request& req, httplib::Response& res) {
  UploadedFile upload;
  std::string parts;
  // Part names are joined in the order req.files yields them, with a comma between names and none
  // before the first.
  for (const auto& [name, part] : req.files) parts += (parts.empty() ? "" : ",") + name;
  // Plain form fields are read through the same multipart map as the file, and `missing` stands in
  // when a part is absent.
  auto field = [&req](const char* name, const char* missing) {
    return req.has_file(name) ? req.get_file_value(name).content : std::string(missing);
  };
  // Without a "file" part, fileName and content stay empty, so the note reads file_size "0".
  if (req.has_file("file")) {
    const auto file = req.get_file_value("file");
    upload.fileName = file.filename;
    upload.content = file.content;
  }
  upload.productId = field("product_id", "<none>");
  upload.version = field("version", "<none>");
  upload.catalogue = field("catalogue", "<none>");
  // Note goes through `server_`, which Install sets, so this role only works once installed.
  server_->Note(req, "parts", parts);
  server_->Note(req, "file_name", upload.fileName);
  server_->Note(req, "file_size", std::to_string(upload.content.size()));
  server_->Note(req, "product_id", upload.productId);
  server_->Note(req, "version", upload.version);
  server_->Note(req, "catalogue", upload.catalogue);
  {
    std::lock_guard<std::mutex> lock(uploadsMutex_);
    uploads_.push_back(std::move(upload));
  }
  // The same rule as the alert service: code 0 only for 200.
  res.set_content(res.status == 200 ? "{\"code\":0,\"msg\":\"ok\"}" : "{\"code\":1}", "application/json");
}

}  // namespace testserver
