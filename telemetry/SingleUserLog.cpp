/*
 * CSingleUserLog is a process-wide reporter that turns user events into GA4 hits and funnel JSON
 * documents and sends them through a shared WebLog analytics object. Each Add* call either sends
 * at once with up to three attempts (wait) or queues a record under a QueueLock. The single sender
 * thread started by the constructor drains both queues alternately, requeues failures and sleeps
 * while both queues are empty. Context set by SetContext feeds both kinds of document, and
 * galog.json in the work folder supplies the daily-new flag and the recorded tools version. In
 * auto-run mode no sender starts and every report returns -99.
 */
#include "telemetry/SingleUserLog.h"

#include <chrono>

#include "core/Settings.h"
#include "core/Vocabulary.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "telemetry/FunnelJson.h"
#include "telemetry/Ga4Hit.h"
#include "telemetry/GaLog.h"
#include "telemetry/TelemetrySettings.h"
#include "telemetry/weblog/Exports.h"
#include "telemetry/weblog/WebLog.h"

namespace telemetry {

namespace {

// How long Enqueue and TakeFront wait for a queue lock before giving up.
constexpr int64_t kLockWaitMs = 200;
constexpr int64_t kIdleSleepMs = 500;
// How many times the sender requeues one record after failed sends.
constexpr int kMaxRetries = 3;
// How many attempts an immediate (wait) send makes.
constexpr int kWaitAttempts = 3;

// Null C strings become empty, so comparisons and string members never see nullptr.
std::string Text(const char* text) { return text ? text : ""; }

// Set once by GetInstance; TeardownInstance reads it at exit and clears it only when it deletes
// the instance.
CSingleUserLog* g_instance = nullptr;

}  // namespace

// ---- creation and teardown ---------------------------------------------------------------

CSingleUserLog& CSingleUserLog::GetInstance() {
  // A function-local static initialises once even when first calls race. The heap object is never
  // destroyed by static destruction; atexit runs the explicit teardown instead.
  static CSingleUserLog* instance = [] {
    auto* created = new CSingleUserLog();
    g_instance = created;
    std::atexit(&CSingleUserLog::TeardownInstance);
    return created;
  }();
  return *instance;
}

void CSingleUserLog::TeardownInstance() {
  CSingleUserLog* instance = g_instance;
  if (!instance) return;
  instance->Teardown();
  // A sender still busy after its wait ran out keeps using the instance: leave it to the
  // ending process instead of freeing it under the thread.
  std::unique_lock<std::mutex> lock(instance->doneMutex_);
  if (!instance->senderDone_) {
    instance->sender_.detach();
    return;
  }
  lock.unlock();
  g_instance = nullptr;
  delete instance;
}

CSingleUserLog::CSingleUserLog() : CSingleUserLog(Options()) {}

CSingleUserLog::CSingleUserLog(Options options) {
  // An empty hook falls back to the exported create/destroy pair; a non-empty hook is kept as
  // given.
  if (!options.createAnalytics) options.createAnalytics = [] { return CreateExportObj(); };
  if (!options.destroyAnalytics) options.destroyAnalytics = [](weblog::WebLog* log) { DestroyExportObj(log); };
  if (options.modulePath.empty()) options.modulePath = platform::Platform::Current().OwnExecutablePath();
  facts_ = CollectRunFacts(options.modulePath);
  // The analytics object is shared with any send in flight, so releasing it at teardown
  // never frees it under the sender.
  weblog::WebLog* created = options.createAnalytics();
  // A null result leaves analytics_ empty; every send then returns -1 or drops its record.
  if (created) analytics_ = std::shared_ptr<weblog::WebLog>(created, options.destroyAnalytics);
  if (!core::Settings::AutoRun()) {
    // The flag is cleared before the thread starts, so SenderRunning and TeardownInstance see the
    // sender as running from its first moment.
    senderDone_ = false;
    sender_ = std::thread([this] {
      UserLogManagerThread(this);
      // The done flag is set under doneMutex_ once the loop has returned; WaitThreadForExit and
      // TeardownInstance wait on this flag.
      std::lock_guard<std::mutex> lock(doneMutex_);
      senderDone_ = true;
      doneCv_.notify_all();
    });
  }
  core::SetReporter(this);
}

CSingleUserLog::~CSingleUserLog() {
  Teardown();
  if (sender_.joinable()) sender_.join();
}

void CSingleUserLog::Teardown() {
  // Unregisters only while this instance is still the current reporter, so a newer reporter is
  // left in place.
  if (&core::CurrentReporter() == this) core::SetReporter(nullptr);
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  // The reference is moved out under the lock and released after the lock is dropped, so the
  // destroy hook never runs while analyticsMutex_ is held. A send holding its own copy keeps the
  // object alive until that send ends.
  std::shared_ptr<weblog::WebLog> released;
  {
    std::lock_guard<std::mutex> lock(analyticsMutex_);
    released.swap(analytics_);
  }
}

// Returns a copy, so a caller keeps the object alive through its send even if Teardown runs
// meanwhile.
std::shared_ptr<weblog::WebLog> CSingleUserLog::Analytics() const {
  std::lock_guard<std::mutex> lock(analyticsMutex_);
  return analytics_;
}

// ---- context -----------------------------------------------------------------------------

void CSingleUserLog::SetContext(int siteId, bool kitFlag, int mainPid, const std::string&,
                                const std::string& product, const std::string& packageUrl,
                                const std::string& workFolder) {
  {
    std::lock_guard<std::mutex> lock(contextMutex_);
    context_.siteId = siteId;
    context_.kitFlag = kitFlag;
    context_.mainPid = mainPid;
    context_.product = product;
    context_.packageUrl = packageUrl;
    context_.workFolder = workFolder;
  }
  // Runs after the lock is released because GaLogPath takes contextMutex_ again, and taking the
  // same std::mutex twice on one thread would block.
  isNew_ = IsFirstRunToday();
}

// Returns a copy, so callers work on a consistent snapshot without holding the lock.
CSingleUserLog::Context CSingleUserLog::context() const {
  std::lock_guard<std::mutex> lock(contextMutex_);
  return context_;
}

void CSingleUserLog::SetLogFilePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(contextMutex_);
  logFilePath_ = path;
}

void CSingleUserLog::SetPackageUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(contextMutex_);
  // Kept apart from context_.packageUrl, which is the URL the GA4 channel lookup reads.
  packageUrlWide_ = url;
}

std::string CSingleUserLog::LogFilePath() const {
  std::lock_guard<std::mutex> lock(contextMutex_);
  return logFilePath_;
}

std::string CSingleUserLog::PackageUrl() const {
  std::lock_guard<std::mutex> lock(contextMutex_);
  return packageUrlWide_;
}

// ---- galog.json ----------------------------------------------------------------------------

std::string CSingleUserLog::GaLogPath() const {
  std::string folder = context().workFolder;
  // A work folder "/w" gives "/w/galog.json"; an empty folder gives "", which the callers below
  // treat as having no file.
  return folder.empty() ? std::string() : folder + "/galog.json";
}

bool CSingleUserLog::IsFirstRunToday() {
  // Without a work folder there is no file to keep: every run counts as the day's first.
  const std::string path = GaLogPath();
  return path.empty() ? true : telemetry::IsFirstRunToday(path, LocalDate::Today());
}

int CSingleUserLog::RecordToolsVersion(const std::string& version) {
  const std::string path = GaLogPath();
  // -1 means no work folder is set yet; 0..2 come from telemetry::RecordToolsVersion.
  return path.empty() ? -1 : telemetry::RecordToolsVersion(path, version);
}

// ---- documents -----------------------------------------------------------------------------

FunnelFacts CSingleUserLog::CurrentFunnelFacts() {
  FunnelFacts funnel;
  const Context c = context();
  // isNew_ holds the result of the last SetContext.
  funnel.isNew = isNew_;
  funnel.product = c.product;
  funnel.crossId = facts_.crossId;
  funnel.toolsVersion = facts_.toolsVersion;
  funnel.kitFlag = c.kitFlag;
  funnel.pid = c.mainPid;
  // The window pointer is loaded atomically; without a window, productVersion and toolsLang stay
  // "".
  if (FunnelWindow* window = mainWindow_.load()) {
    funnel.productVersion = window->ProductVersion();
    funnel.toolsLang = FunnelLanguageCode(window->LanguageIndex());
  }
  // Keeps galog.json's "version" current once per process (once a work folder is known).
  if (!c.workFolder.empty() && firstFunnelPending_.exchange(false)) RecordToolsVersion(facts_.toolsVersion);
  return funnel;
}

std::string CSingleUserLog::BuildFunnelJson(int step, bool kit, const std::string& coreFunction,
                                            const std::string& eventType, const std::string& category,
                                            const std::string& action, const std::string& label) {
  return FunnelDocument(CurrentFunnelFacts(), kit, step, coreFunction, eventType, category, action, label);
}

std::string CSingleUserLog::BuildFunnelJsonEx(bool kit, const std::string& category, const std::string& action,
                                              const std::map<std::string, std::string>& pairs) {
  return FunnelDocumentEx(CurrentFunnelFacts(), kit, category, action, pairs);
}

std::string CSingleUserLog::BuildCustomDimensions() const {
  const Context c = context();
  Ga4Facts ga4;
  ga4.toolsVersion = facts_.toolsVersion;
  ga4.siteId = c.siteId;
  ga4.packageUrl = c.packageUrl;
  ga4.product = c.product;
  ga4.uiCountry = facts_.uiCountry;
  ga4.uiLanguage = facts_.uiLanguage;
  ga4.osText = facts_.osText;
  ga4.kitFlag = c.kitFlag;
  // The channel setting is read and parsed again for every hit, so a changed setting applies from
  // the next event.
  return telemetry::BuildCustomDimensions(ga4, ParseChannelTable(core::Settings::Get(settings::kChannelTable)));
}

int CSingleUserLog::SendGA4Event(const std::string& category, const std::string& action,
                                 const std::string& label) {
  // -99 marks auto-run mode and -1 means no analytics object; otherwise the WebLog result is
  // returned, 0 on success.
  if (core::Settings::AutoRun()) return -99;
  std::shared_ptr<weblog::WebLog> analytics = Analytics();
  if (!analytics) return -1;
  const std::string hit = BuildHitText(core::Settings::Get(settings::kGa4MeasurementId), facts_.toolsVersion,
                                       category, action, label, BuildCustomDimensions());
  return analytics->SendGa4Hit(hit);
}

// ---- reports -------------------------------------------------------------------------------

int CSingleUserLog::AddEvent(const char* category, const char* action, const char* label, bool wait) {
  if (core::Settings::AutoRun()) return -99;
  // A flow-error report in the other category also emits a funnel error-reporting pair, with the
  // label as the main error type, before the ordinary report.
  if (Text(category) == vocab::category::kOther && Text(action) == vocab::action::kFlowError)
    AddUserLog_funnelPair(wait, false, vocab::category::kErrorReporting, vocab::action::kError,
                          vocab::key::kMainErrorType, Text(label));
  return AddUserLog(action, wait, label, category);
}

int CSingleUserLog::AddUserLog(const char* actionText, bool wait, const char* labelText, const char* categoryText,
                               int, int, const char*) {
  if (core::Settings::AutoRun()) return -99;
  UserLogRecord record;
  record.action = Text(actionText);
  record.label = Text(labelText);
  record.category = Text(categoryText);

  using namespace vocab;
  // Flow errors are mirrored as a funnel core-function sequence: the first one emits a start at
  // step 0, then every flow error emits its label at the next step counted from 0. For example,
  // two errors give start(0), first(0), second(1).
  if (record.action == action::kFlowError) {
    bool expected = false;
    // compare_exchange lets exactly one caller, even among concurrent ones, send the start event.
    if (flowErrorStarted_.compare_exchange_strong(expected, true))
      AddUserLog_funnel(category::kDownload, action::kCoreFuncStart, 0, label::kNull, coreFunc::kFlowError,
                        eventType::kCoreFunc, false, false);
    const int step = flowErrorStep_.fetch_add(1);
    AddUserLog_funnel(category::kDownload, record.label, step, label::kNull, coreFunc::kFlowError,
                      eventType::kCoreFunc, false, false);
  } else if (record.category == category::kCrashRate && record.action == action::kClose &&
             flowErrorStarted_.load()) {
    AddUserLog_funnel(category::kDownload, action::kCoreFuncEnd, 0, label::kNull, coreFunc::kFlowError,
                      eventType::kCoreFunc, true, false);
  }

  // With wait, the hit is sent on this thread, stopping at the first 0. Without analytics it
  // returns -1 without trying.
  if (wait) {
    int result = -1;
    if (Analytics()) {
      for (int attempt = 0; attempt < kWaitAttempts; ++attempt)
        if ((result = SendGA4Event(record.category, record.action, record.label)) == 0) break;
      if (result != 0)
        LOG(INFO) << "send ga4 fail, bWait = true, retry is max, retcode = " << result << ", " << record.category
                  << "###" << record.action;
    }
    return result;
  }
  // Returns 0 whether or not Enqueue could take the lock.
  Enqueue(ga4Lock_, ga4Queue_, ga4Count_, std::move(record));
  return 0;
}

int CSingleUserLog::SendFunnelNow(const std::string& body, const std::string& category,
                                  const std::string& action) {
  int result = -1;
  if (std::shared_ptr<weblog::WebLog> analytics = Analytics()) {
    for (int attempt = 0; attempt < kWaitAttempts; ++attempt)
      if ((result = analytics->SoftDataReport(body)) == 0) break;
    if (result != 0)
      LOG(INFO) << "send funnel fail, bWait = true, retry is max, retcode = " << result << ", " << category << "###"
                << action;
  }
  return result;
}

int CSingleUserLog::AddUserLog_funnel(std::string category, std::string action, int step, std::string label,
                                      std::string coreFunction, std::string eventType, bool wait, bool kit) {
  if (core::Settings::AutoRun()) return -99;
  // The body is built now, so it carries the facts at call time, not at send time.
  std::string body = BuildFunnelJson(step, kit, coreFunction, eventType, category, action, label);
  if (wait) return SendFunnelNow(body, category, action);
  UserLogRecord record;
  record.body = std::move(body);
  Enqueue(funnelLock_, funnelQueue_, funnelCount_, std::move(record));
  return 0;
}

int CSingleUserLog::AddUserLog_funnelEx(std::string category, std::string action,
                                        std::map<std::string, std::string> pairs, bool wait, bool kit) {
  if (core::Settings::AutoRun()) return -99;
  std::string body = BuildFunnelJsonEx(kit, category, action, pairs);
  if (wait) return SendFunnelNow(body, category, action);
  UserLogRecord record;
  record.body = std::move(body);
  Enqueue(funnelLock_, funnelQueue_, funnelCount_, std::move(record));
  return 0;
}

int CSingleUserLog::AddUserLog_funnelPair(bool wait, bool kit, std::string category, std::string action,
                                          std::string key, std::string value) {
  // The single key/value pair becomes a one-entry map for the Ex form.
  return AddUserLog_funnelEx(std::move(category), std::move(action), {{std::move(key), std::move(value)}}, wait,
                             kit);
}

// ---- queues and the sender thread ------------------------------------------------------------

bool CSingleUserLog::Enqueue(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count,
                             UserLogRecord record) {
  if (!lock.Acquire(kLockWaitMs)) return false;  // dropped, as a busy lock always dropped it
  queue.push_back(std::move(record));
  // The atomic count lets the sender and TakeFront check for work without taking the lock.
  ++count;
  lock.Release();
  wake_.notify_one();  // an idle sender need not sleep out its 500 ms
  return true;
}

bool CSingleUserLog::TakeFront(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count,
                               UserLogRecord* record) {
  // A zero count returns at once without touching the lock; a busy lock also returns false and
  // leaves the record for a later turn.
  if (count == 0 || !lock.Acquire(kLockWaitMs)) return false;
  // The queue is checked again under the lock because the count was read before the lock was
  // taken.
  bool taken = !queue.empty();
  if (taken) {
    *record = std::move(queue.front());
    queue.pop_front();
    --count;
  }
  lock.Release();
  return taken;
}

size_t CSingleUserLog::QueuedGa4() const { return ga4Count_; }
size_t CSingleUserLog::QueuedFunnel() const { return funnelCount_; }

// One record of one queue: send it; a failure goes back to the tail until it has had its
// retries. Its line is logged after the third and after the fourth failed send.
void CSingleUserLog::SendTurn(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count,
                              bool ga4) {
  UserLogRecord record;
  // When nothing is taken (empty queue or busy lock), this turn does nothing.
  if (!TakeFront(lock, queue, count, &record)) return;
  std::shared_ptr<weblog::WebLog> analytics = Analytics();
  if (!analytics) return;  // no analytics object: dropped unsent
  // GA4 records are turned into a hit here from the current context; funnel records send the body
  // built when they were queued.
  const int rc = ga4 ? SendGA4Event(record.category, record.action, record.label)
                     : analytics->SoftDataReport(record.body);
  if (rc == 0) return;
  // A record that always fails is sent four times in all: the first three failures requeue it and
  // the fourth drops it.
  if (record.retries < kMaxRetries) {
    ++record.retries;
    const int retries = record.retries;
    // The retry goes to the tail, behind records queued meanwhile; if the lock stays busy past its
    // wait, the retry is lost.
    Enqueue(lock, queue, count, record);
    if (retries < kMaxRetries) return;
  }
  LOG(INFO) << (ga4 ? "send ga4 fail in ga4 queue" : "send funnel fail in funnel queue")
            << ", retry is max, retcode = " << rc << ", " << record.category << "###" << record.action;
}

// Returns 0 only on a stop request with both queues empty; the argument is not read.
int CSingleUserLog::UserLogManagerThread(void*) {
  for (;;) {
    // A stop is honoured only when both queues are empty, so records already queued are still sent
    // after stop is requested.
    if (ga4Count_ == 0 && funnelCount_ == 0) {
      if (stopRequested_) return 0;
      // Idle: look again every 500 ms, or at once when a stop is asked for.
      std::unique_lock<std::mutex> lock(wakeMutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(kIdleSleepMs), [this] { return stopRequested_.load(); });
      continue;
    }
    // One record from each queue per pass, so neither queue can starve the other.
    SendTurn(ga4Lock_, ga4Queue_, ga4Count_, true);
    SendTurn(funnelLock_, funnelQueue_, funnelCount_, false);
  }
}

bool CSingleUserLog::SenderRunning() {
  std::lock_guard<std::mutex> lock(doneMutex_);
  return !senderDone_;
}

bool CSingleUserLog::WaitThreadForExit(int64_t timeoutMs) {
  LOG(INFO) << "CSingleUserLog WaitThreadForExit";
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  std::unique_lock<std::mutex> lock(doneMutex_);
  // Waits at most timeoutMs and joins only if the sender finished, so a timeout leaves the thread
  // running and joinable. The result is true either way; SenderRunning tells whether the sender
  // finished.
  if (doneCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return senderDone_; }) &&
      sender_.joinable()) {
    lock.unlock();
    sender_.join();
  }
  return true;
}

}  // namespace telemetry
