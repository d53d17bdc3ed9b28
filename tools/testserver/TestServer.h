// A real HTTP(S) server on a loopback port that plays the outside parties the installer
// meets: package hosts, the configuration server, analytics collectors, upload services.
//
// Each party is a Role: a small object that adds its routes when it is added to the server
// (before Start) and keeps its own, thread-safe state that tests change while the server
// runs. Every request is recorded as one JSON line (in memory, and in a file when asked),
// so a test asserts both what came back and what was asked.
//
// Tests start it in-process on an ephemeral port and stop it by scope (the destructor
// stops it); brindle-testserver runs the same server as a program for the demo.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testserver {

class Http2Front;
class TestServer;

// One outside party. Install adds routes through TestServer::Get / Post; it runs once,
// inside AddRole, before the server listens.
class Role {
 public:
  virtual ~Role() = default;
  virtual std::string Name() const = 0;
  virtual void Install(TestServer& server) = 0;
  // Set-up from the command line of brindle-testserver ("--set <role>.<key>=<value>").
  // False when the key is unknown or the value malformed.
  virtual bool Configure(const std::string& key, const std::string& value) { return false; }
};

// One recorded request, as its JSON line says it.
struct RecordedRequest {
  int64_t seq = 0;      // arrival order
  std::string role;    // the role whose route answered; empty when no route matched
  std::string method;  // "GET", "HEAD", "POST", ...
  std::string path;    // without the query
  std::string query;   // raw text after "?", empty when none
  std::multimap<std::string, std::string> headers;
  std::string body;    // request body (POST)
  int status = 0;      // status answered
  std::map<std::string, std::string> notes;  // what the role added (e.g. "fault", "bytes")
  Json::Value json;    // the whole line

  // First value of a request header, compared without regard to case; empty when absent.
  std::string Header(const std::string& name) const;
  std::string Note(const std::string& key) const;
};

// The raw (still percent-encoded) value of the first parameter `name` of a query such as
// RecordedRequest::query; empty when it has none.
std::string QueryValue(const std::string& query, const std::string& name);

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;         // 0: an ephemeral port
  bool https = false;   // serve TLS with a certificate from a fresh test CA (see CaBundlePath)
  bool http2 = false;   // serve HTTP/2 over TLS (an nginx front, see Http2Front.h); implies https
  std::string logPath;  // also append every JSON line to this file
  int threads = 64;     // connections served at once (stalled responses hold one each)
};

class TestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit TestServer(ServerOptions options = {});
  ~TestServer();  // stops
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Takes the role, lets it install its routes and returns it for further set-up.
  // Only before Start.
  template <class R>
  R& AddRole(std::unique_ptr<R> role) {
    R& ref = *role;
    AddRoleImpl(std::move(role));
    return ref;
  }
  Role* FindRole(const std::string& name) const;

  // Binds and serves on a background thread. False (with a line on stderr) when the
  // port cannot be bound or the TLS set-up fails.
  bool Start();
  // Ends every stalled response, closes the listener and waits for the serving thread.
  void Stop();

  // The port clients connect to (the HTTP/2 front's with http2).
  int Port() const;
  std::string BaseUrl() const;                    // "http://127.0.0.1:PORT" (https://localhost:PORT with TLS)
  std::string Url(const std::string& pathAndQuery) const;  // BaseUrl() + pathAndQuery
  // PEM file of the CA that signed the server's certificate (TLS only; empty otherwise).
  std::string CaBundlePath() const { return caBundlePath_; }

  // Route registration for roles. Patterns are ECMAScript regular expressions matched
  // against the whole path. Get also answers HEAD (without a body).
  void Get(const std::string& pattern, Handler handler);
  void Post(const std::string& pattern, Handler handler);

  // Adds key=value to the record of the request being answered (a role telling the test
  // which fault it applied, how many bytes it sent...). Callable until the response is out.
  void Note(const httplib::Request& request, const std::string& key, const std::string& value);

  // Sleeps up to `ms`; returns false early when the server is stopping.
  bool SleepUnlessStopping(int64_t ms);
  bool stopping() const { return stopping_; }

  // Every request recorded so far, in order. Answers already sent in full are waited for
  // (briefly) so that a client's own finished request is always in the list; requests
  // still being answered (a stall, a throttled body) are not.
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;  // by path, any query
  void ClearRequests();
  // Waits until at least `count` requests are recorded; false on timeout.
  bool WaitForRequests(size_t count, int64_t timeoutMs) const;

 private:
  void AddRoleImpl(std::unique_ptr<Role> role);
  void Record(const httplib::Request& request, const httplib::Response& response);
  void MarkAnswered(const httplib::Request& request);
  Handler Wrap(Handler handler);

  ServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::vector<std::unique_ptr<Role>> roles_;
  std::string installingRole_;
  std::thread thread_;
  int port_ = 0;
  std::string caBundlePath_;
  std::string tlsFolder_;
  std::string certPath_, keyPath_;
  std::unique_ptr<Http2Front> front_;
  std::atomic<bool> stopping_{false};
  std::mutex stopMutex_;
  std::condition_variable stopCv_;

  mutable std::mutex recordMutex_;
  mutable std::condition_variable recordCv_;
  std::vector<RecordedRequest> records_;
  std::map<const httplib::Request*, std::map<std::string, std::string>> notes_;
  struct InFlight {
    std::string role;
    int64_t seq = 0;
  };
  std::map<const httplib::Request*, InFlight> inFlight_;
  std::set<const httplib::Request*> answered_;  // all bytes out, record not yet written
  int64_t nextSeq_ = 1;
  int64_t startMs_ = 0;
};

}  // namespace testserver
