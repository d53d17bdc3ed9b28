/*
 * Runs an HTTP or HTTPS server on a background thread whose routes come from roles and whose every
 * request ends up as a RecordedRequest and one JSON line. AddRole creates the server on first use,
 * choosing plain, TLS, or plain-behind-an-HTTP/2-front, and each role's Install registers handlers
 * through Get/Post. Wrap decorates every handler: it gives the request an arrival number and role,
 * and tracks when all of its bytes have gone out. httplib's logger then calls Record, which turns
 * that state, keyed by the request's address, into the sorted records list that Requests and
 * WaitForRequests read under recordMutex_.
 */
#include "tools/testserver/TestServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/testserver/Http2Front.h"
#include "tools/testserver/TestCertificates.h"

namespace testserver {

namespace {

// Steady clock, so differences such as the record's "ms" field never jump with wall-clock changes;
// the absolute value is meaningless on its own.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Empty indentation keeps each record on one line, which the log file relies on by appending a
// newline per record.
std::string JsonLine(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// headers is a multimap, so with a repeated header the first match in iteration order wins; for
// example a "Range" key is found by Header("range").
std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return "";
}

std::string RecordedRequest::Note(const std::string& key) const {
  auto it = notes.find(key);
  return it == notes.end() ? "" : it->second;
}

// Prefixing both the key and the query with '&' anchors the match at a parameter start, so for
// query "ab=1&b=2" and name "b" the key "&b=" skips "ab" and yields "2"; a missing trailing '&'
// makes find return npos, and substr then runs to the end.
std::string QueryValue(const std::string& query, const std::string& name) {
  const std::string key = "&" + name + "=";
  const std::string all = "&" + query;
  const size_t at = all.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return all.substr(start, all.find('&', start) - start);
}

TestServer::TestServer(ServerOptions options) : options_(std::move(options)) {}

TestServer::~TestServer() { Stop(); }

void TestServer::AddRoleImpl(std::unique_ptr<Role> role) {
  if (!server_) {
    if (options_.https || options_.http2) {
      std::error_code ignored;
      // mkdtemp rewrites the trailing XXXXXX in place, which is why the template sits in the
      // member string whose data() is passed next.
      tlsFolder_ = std::filesystem::temp_directory_path(ignored).string() + "/brindle-testserver-tls-XXXXXX";
      TestCertificates certs;
      if (mkdtemp(tlsFolder_.data()) && MakeTestCertificates(tlsFolder_, &certs)) {
        // With HTTP/2 the front speaks TLS; the server behind it on loopback stays plain.
        if (options_.http2)
          server_ = std::make_unique<httplib::Server>();
        else
          server_ = std::make_unique<httplib::SSLServer>(certs.serverCertPath.c_str(), certs.serverKeyPath.c_str());
        caBundlePath_ = certs.caCertPath;
        certPath_ = certs.serverCertPath;
        keyPath_ = certs.serverKeyPath;
      } else {
        std::fprintf(stderr, "testserver: cannot make test certificates in %s\n", tlsFolder_.c_str());
        // caBundlePath_ stays empty here, and Start checks exactly that to refuse serving TLS
        // without certificates.
        server_ = std::make_unique<httplib::Server>();  // Start() refuses it below
        caBundlePath_.clear();
      }
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
  }
  // Wrap copies installingRole_ into each handler registered during Install, which is how records
  // learn the role name; it is cleared afterwards so later routes get no stale name.
  installingRole_ = role->Name();
  role->Install(*this);
  installingRole_.clear();
  roles_.push_back(std::move(role));
}

Role* TestServer::FindRole(const std::string& name) const {
  for (const auto& role : roles_)
    if (role->Name() == name) return role.get();
  return nullptr;
}

TestServer::Handler TestServer::Wrap(Handler handler) {
  std::string role = installingRole_;
  return [this, role, handler](const httplib::Request& request, httplib::Response& response) {
    {
      // Numbered on arrival, so records keep the order in which requests came in.
      std::lock_guard<std::mutex> lock(recordMutex_);
      // Keyed by the request object's address, which Record, Note and MarkAnswered use as well;
      // the entry lives until Record erases it.
      inFlight_[&request] = InFlight{role, nextSeq_++};
    }
    // Roles answer ranges themselves (faults lie about them on purpose); httplib must not
    // slice or re-label the answer. The request object is the server's own, not const.
    const_cast<httplib::Request&>(request).ranges.clear();
    handler(request, response);
    // The record is written after the last byte went out, so a client can see its answer
    // a moment before the record exists. Track answers whose bytes are all out so that
    // Requests() can wait for exactly those (never for a stalled one).
    if (!response.content_provider_ || request.method == "HEAD") {
      // Without a content provider the body is already complete in the response when the handler
      // returns, and HEAD sends no body, so the answer counts as fully out now.
      MarkAnswered(request);
      return;
    }
    auto provider = std::move(response.content_provider_);
    const httplib::Request* req = &request;
    // Replaces the provider with one that forwards every write to the real sink while counting
    // bytes, so the request is marked answered as soon as the count reaches length, before the
    // final bytes reach the client.
    response.content_provider_ = [this, provider, req](size_t offset, size_t length, httplib::DataSink& sink) {
      size_t written = 0;
      httplib::DataSink counting;
      counting.write = [&](const char* data, size_t n) {
        written += n;
        if (written >= length) MarkAnswered(*req);  // before the client can see the end
        return sink.write(data, n);
      };
      counting.is_writable = sink.is_writable;
      counting.done = sink.done;
      bool ok = provider(offset, length, counting);
      // A failed provider also counts as answered, so Requests never waits for a response that
      // will not finish.
      if (!ok || written >= length) MarkAnswered(*req);
      return ok;
    };
  };
}

void TestServer::MarkAnswered(const httplib::Request& request) {
  std::lock_guard<std::mutex> lock(recordMutex_);
  answered_.insert(&request);
}

void TestServer::Get(const std::string& pattern, Handler handler) { server_->Get(pattern, Wrap(std::move(handler))); }

void TestServer::Post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, Wrap(std::move(handler)));
}

void TestServer::Note(const httplib::Request& request, const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(recordMutex_);
  notes_[&request][key] = value;
}

bool TestServer::Start() {
  // Start works even when no role was added, serving only 404s.
  if (!server_) server_ = std::make_unique<httplib::Server>();
  // AddRoleImpl clears the bundle path when certificate creation failed.
  if ((options_.https || options_.http2) && caBundlePath_.empty()) return false;
  if (!server_->is_valid()) {
    std::fprintf(stderr, "testserver: server not valid (TLS set-up failed?)\n");
    return false;
  }
  int threads = options_.threads;
  // One pool thread per connection; stalled responses hold theirs, which is why the pool size is
  // configurable.
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server_->set_keep_alive_max_count(1000);
  // httplib calls the logger after a response is sent, so Record runs once per request, matched or
  // not.
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) { Record(req, res); });
  startMs_ = NowMs();
  // Reset so a server restarted after Stop does not report stopping at once.
  stopping_ = false;
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
  } else {
    // With a fixed port, failure is mapped to -1 so the check below handles both branches alike.
    port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    std::fprintf(stderr, "testserver: cannot bind %s:%d\n", options_.host.c_str(), options_.port);
    port_ = 0;
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib's stop() does nothing until the listen loop runs; a Stop right after Start
  // would then wait for ever. Return only once it runs.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (options_.http2) {
    front_ = std::make_unique<Http2Front>();
    // The front is started only after the plain server listens, since it forwards to port_.
    if (!front_->Start(tlsFolder_, certPath_, keyPath_, port_)) {
      front_.reset();
      // Stop also joins the serving thread and removes the TLS folder.
      Stop();
      return false;
    }
  }
  return true;
}

int TestServer::Port() const { return front_ ? front_->Port() : port_; }

void TestServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    // Set under stopMutex_ so a SleepUnlessStopping waiter cannot miss the change between checking
    // the predicate and waiting.
    stopping_ = true;
  }
  stopCv_.notify_all();
  // Front first, then the backend it forwards to, then the join, so the thread has returned before
  // the certificate files are removed.
  if (front_) front_->Stop();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  if (!tlsFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tlsFolder_, ignored);
    // Cleared so the destructor's later Stop does not try to remove the folder again.
    tlsFolder_.clear();
  }
}

std::string TestServer::BaseUrl() const {
  // TLS names the host so that the certificate's name check is exercised as in the field.
  if (options_.https || options_.http2) return "https://localhost:" + std::to_string(Port());
  // Only the plain case reaches here, and there is never a front then, so port_ is the
  // client-facing port.
  return "http://" + options_.host + ":" + std::to_string(port_);
}

std::string TestServer::Url(const std::string& pathAndQuery) const { return BaseUrl() + pathAndQuery; }

bool TestServer::SleepUnlessStopping(int64_t ms) {
  std::unique_lock<std::mutex> lock(stopMutex_);
  // wait_for returns the predicate, so this is true when the full time passed and false once
  // stopping_ is set.
  return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void TestServer::Record(const httplib::Request& req, const httplib::Response& res) {
  RecordedRequest record;
  record.method = req.method;
  record.path = req.path;
  auto q = req.target.find('?');
  if (q != std::string::npos) record.query = req.target.substr(q + 1);
  record.headers.insert(req.headers.begin(), req.headers.end());
  record.body = req.body;
  record.status = res.status;

  std::string line;
  {
    std::lock_guard<std::mutex> lock(recordMutex_);
    auto inFlight = inFlight_.find(&req);
    if (inFlight != inFlight_.end()) {
      record.role = inFlight->second.role;
      record.seq = inFlight->second.seq;
      inFlight_.erase(inFlight);
    } else {
      // Requests that matched no route never went through Wrap, so they get a number only now, at
      // completion.
      record.seq = nextSeq_++;  // no route matched
    }
    // Erasing here ends Requests' wait for this request, since its record now exists.
    answered_.erase(&req);
    auto notes = notes_.find(&req);
    if (notes != notes_.end()) {
      record.notes = std::move(notes->second);
      notes_.erase(notes);
    }
    Json::Value& j = record.json;
    j["seq"] = static_cast<Json::Int64>(record.seq);
    j["ms"] = static_cast<Json::Int64>(NowMs() - startMs_);
    j["role"] = record.role;
    j["method"] = record.method;
    j["path"] = record.path;
    j["query"] = record.query;
    j["range"] = req.get_header_value("Range");
    j["status"] = record.status;
    j["remote_port"] = req.remote_port;
    Json::Value headers(Json::objectValue);
    for (const auto& [key, value] : record.headers) headers[key] = value;
    j["headers"] = headers;
    j["body"] = record.body;
    Json::Value notesJson(Json::objectValue);
    for (const auto& [key, value] : record.notes) notesJson[key] = value;
    j["notes"] = notesJson;
    line = JsonLine(j);
    if (!options_.logPath.empty()) {
      std::ofstream out(options_.logPath, std::ios::app);
      out << line << "\n";
    }
    // Records arrive in completion order but are kept sorted by arrival number; for example if
    // request 3 finishes before request 2, 3 is inserted first and 2 lands before it.
    auto at = std::upper_bound(records_.begin(), records_.end(), record.seq,
                               [](int64_t seq, const RecordedRequest& r) { return seq < r.seq; });
    records_.insert(at, std::move(record));
  }
  // Wakes both Requests, waiting for answered_ to empty, and WaitForRequests, waiting for a count.
  recordCv_.notify_all();
}

std::vector<RecordedRequest> TestServer::Requests() const {
  std::unique_lock<std::mutex> lock(recordMutex_);
  // The wait is capped at two seconds; after it the current records are returned even if some
  // answered request is still unrecorded.
  recordCv_.wait_for(lock, std::chrono::seconds(2), [this] { return answered_.empty(); });
  return records_;
}

std::vector<RecordedRequest> TestServer::RequestsTo(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (auto& r : Requests())
    if (r.path == path) out.push_back(std::move(r));
  return out;
}

void TestServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(recordMutex_);
  // nextSeq_ is not reset, so arrival numbers keep growing across a clear.
  records_.clear();
}

// Counts records present now, including those from before the call, unless ClearRequests emptied
// the list.
bool TestServer::WaitForRequests(size_t count, int64_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(recordMutex_);
  return recordCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return records_.size() >= count; });
}

}  // namespace testserver
