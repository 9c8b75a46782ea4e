/*
 * Turns captured events and finished transactions into envelopes for a transport. start() builds a
 * Session with the options, scope, breadcrumbs and transport, and close() lets it go; without one,
 * captures return nothing and new transactions are inactive. captureEvent() samples, fills, runs
 * the hook and sends in a single call. A transaction is sampled when it starts, gathers its
 * children's records in a shared Trace, and is sent when its root span finishes, provided the
 * session it began in still exists.
 */
#include "platform/crash_report/local_crash_report_client.h"

#include <deque>
#include <random>
#include <stdexcept>

#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>

#include "platform/crash_report/crash_report_endpoint.h"
#include "platform/crash_report/http_envelope_transport.h"

namespace vellumo::crash_report {

using nlohmann::json;

// Holds what lasts from start() to close(). Traces refer to it weakly, so spans left open do not
// keep the transport alive.
struct LocalCrashReportClient::Session {
  CrashReportClientOptions options;
  std::unique_ptr<EnvelopeTransport> transport;
  ClientScope scope;
  std::deque<Breadcrumb> breadcrumbs;
  std::map<std::string, json> contexts;
  Clock* clock = nullptr;

  // Release, contexts and scope go on every event that lacks its own.
  void fill(CrashEvent& event) const {
    // An empty option leaves the field unset rather than sending an empty string.
    if (!event.release && !options.release.empty()) event.release = options.release;
    if (!event.dist && !options.dist.empty()) event.dist = options.dist;
    if (!event.environment && !options.environment.empty()) event.environment = options.environment;
    // emplace() leaves existing keys alone: an event tagged a=1 keeps that value when the scope
    // says a=2.
    for (const auto& [name, value] : contexts) event.contexts.emplace(name, value);
    for (const auto& [key, value] : scope.tags) event.tags.emplace(key, value);
    if (!event.user) event.user = scope.user;
  }

  void send(const CrashEvent& event) const {
    // Without a transport the event is dropped here, after sampling and hooks have run, so
    // captureEvent() still returns an id.
    if (!transport) return;
    Envelope envelope;
    envelope.header = json{{"event_id", event.eventId},
                           {"sent_at", formatSentAt(clock->now())},
                           {"dsn", options.endpoint},
                           {"sdk", {{"name", "vellumo.crash_report"}, {"version", "0.1.0"}}}};
    envelope.items.push_back(
        {event.kind == CrashEvent::Kind::transaction ? "transaction" : "event", event.toJson().dump()});
    transport->send(envelope);
  }

  static std::string formatSentAt(Timestamp time) {
    // The count is passed on as milliseconds, so Timestamp must tick in them; 0 gives
    // 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Qt::UTC)
        .toString(Qt::ISODateWithMs)
        .toStdString();
  }
};

namespace {

// Each digit carries 4 random bits: the 16 digits of a span id make 64 bits, the 32 of an event or
// trace id 128.
std::string randomHex(int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kHex[QRandomGenerator::global()->bounded(16)];
  return out;
}

std::map<std::string, json> defaultContexts() {
  return {
      {"os",
       {{"name", QSysInfo::kernelType().toStdString()},
        {"version", QSysInfo::productVersion().toStdString()},
        {"kernel_version", QSysInfo::kernelVersion().toStdString()}}},
      {"device", {{"arch", QSysInfo::currentCpuArchitecture().toStdString()}}},
      {"culture", {{"locale", QLocale::system().name().toStdString()}}},
      {"runtime", {{"type", "runtime"}, {"name", "Qt"}, {"version", qVersion()}}},
  };
}

// Takes the place of a transaction that is not recorded. One object serves all such callers, so it
// keeps no state: finish() must not make it look finished to the others, and startChild() returns
// the same object, which keeps the whole trace inactive.
class InactiveSpan final : public ClientSpan {
 public:
  static std::shared_ptr<ClientSpan> instance() {
    static const auto span = std::make_shared<InactiveSpan>();
    return span;
  }
  bool isInactive() const override { return true; }
  std::shared_ptr<ClientSpan> startChild(const std::string&) override { return instance(); }
  void setData(const std::string&, const json&) override {}
  void finish(SpanStatus) override {}
  bool isFinished() const override { return false; }
};

// What the spans of one trace share.
struct Trace {
  std::weak_ptr<const LocalCrashReportClient::Session> session;
  Clock* clock = nullptr;
  std::string traceId;
  std::string name;
  std::string origin;
  // Children of every depth land in this one list; the parent ids in the records preserve the
  // tree.
  std::vector<SpanRecord> finishedChildren;
  bool finished = false;
};

class LocalSpan final : public ClientSpan {
 public:
  LocalSpan(std::shared_ptr<Trace> trace, std::string parentSpanId, std::string operation)
      : trace_(std::move(trace)),
        spanId_(randomHex(16)),
        parentSpanId_(std::move(parentSpanId)),
        operation_(std::move(operation)),
        start_(trace_->clock->now()) {}

  bool isInactive() const override { return false; }
  std::shared_ptr<ClientSpan> startChild(const std::string& operation) override {
    return std::make_shared<LocalSpan>(trace_, spanId_, operation);
  }
  void setData(const std::string& key, const json& value) override {
    if (!finished_) data_[key] = value;
  }
  bool isFinished() const override { return finished_; }

  void finish(SpanStatus status) override {
    if (finished_) return;
    finished_ = true;
    const auto end = trace_->clock->now();
    // An empty parent id marks the root; any other span only adds its record to the trace.
    if (!parentSpanId_.empty()) {
      // A child that finishes after the root is discarded because the transaction has already been
      // built. One still open at that moment is missing from it.
      if (!trace_->finished) {
        trace_->finishedChildren.push_back(
            {spanId_, parentSpanId_, trace_->traceId, operation_, trace_->origin, start_, end, status, data_});
      }
      return;
    }
    trace_->finished = true;
    // The lock also keeps the session alive through the hook and the send below, even if the hook
    // closes the client.
    auto session = trace_->session.lock();
    if (!session) return;  // the client was closed meanwhile

    CrashEvent event;
    event.kind = CrashEvent::Kind::transaction;
    event.eventId = randomHex(32);
    event.timestamp = end;
    event.start = start_;
    event.transaction = trace_->name;
    event.spans = std::move(trace_->finishedChildren);
    json trace{{"trace_id", trace_->traceId}, {"span_id", spanId_},     {"op", operation_},
               {"origin", trace_->origin},    {"status", spanStatusName(status)}};
    if (!data_.empty()) trace["data"] = data_;
    // Set before fill(), which does not overwrite, so a session context of the same name cannot
    // replace it.
    event.contexts["trace"] = std::move(trace);
    session->fill(event);
    std::optional<CrashEvent> kept = std::move(event);
    // The hook sees the filled event and may change it, or drop it by returning nothing.
    // Breadcrumbs are not added to transactions.
    if (session->options.beforeSendTransaction) kept = session->options.beforeSendTransaction(std::move(*kept));
    if (kept) session->send(*kept);
  }

 private:
  // Must stay declared before start_, whose initializer reads the clock through it.
  std::shared_ptr<Trace> trace_;
  std::string spanId_;
  std::string parentSpanId_;
  std::string operation_;
  Timestamp start_;
  json data_ = json::object();
  bool finished_ = false;
};

}  // namespace

LocalCrashReportClient::LocalCrashReportClient(Clock& clock, TimerSource& timers, TransportFactory transports,
                                               Random random)
    : clock_(clock),
      transports_(transports ? std::move(transports) : httpTransports(timers)),
      random_(std::move(random)) {
  if (!random_) {
    // The engine lives in the closure, so each call advances the same sequence.
    random_ = [engine = std::mt19937_64(std::random_device{}())]() mutable {
      return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    };
  }
}

LocalCrashReportClient::~LocalCrashReportClient() = default;

LocalCrashReportClient::TransportFactory LocalCrashReportClient::httpTransports(TimerSource& timers) {
  // The factory keeps a reference to the timer source, which must therefore outlive it.
  return [&timers](const CrashReportClientOptions& options) -> std::unique_ptr<EnvelopeTransport> {
    if (options.endpoint.empty()) return nullptr;
    auto endpoint = CrashReportEndpoint::parse(options.endpoint);
    if (!endpoint) throw std::invalid_argument("malformed crash-report endpoint");
    return std::make_unique<HttpEnvelopeTransport>(std::move(*endpoint), options.storePath / "envelopes", timers);
  };
}

void LocalCrashReportClient::start(CrashReportClientOptions options) {
  // The old session is let go before the factory runs, so if the factory throws, the client stays
  // stopped.
  close();
  auto session = std::make_shared<Session>();
  // The factory reads the options, so this has to come before they are moved into the session.
  session->transport = transports_(options);
  session->options = std::move(options);
  session->contexts = defaultContexts();
  session->clock = &clock_;
  session_ = std::move(session);
}

void LocalCrashReportClient::close() { session_.reset(); }

bool LocalCrashReportClient::isRunning() const { return session_ != nullptr; }

std::filesystem::path LocalCrashReportClient::storePath() const {
  return session_ ? session_->options.storePath : std::filesystem::path();
}

void LocalCrashReportClient::configureScope(const std::function<void(ClientScope&)>& update) {
  if (session_) update(session_->scope);
}

void LocalCrashReportClient::addBreadcrumb(Breadcrumb breadcrumb) {
  if (!session_) return;
  std::optional<Breadcrumb> kept = std::move(breadcrumb);
  if (session_->options.beforeBreadcrumb) kept = session_->options.beforeBreadcrumb(std::move(*kept));
  // A limit of 0 keeps nothing, though the hook has still run. With a limit of 3, a fourth
  // breadcrumb pushes out the oldest.
  if (!kept || session_->options.maxBreadcrumbs == 0) return;
  session_->breadcrumbs.push_back(std::move(*kept));
  while (session_->breadcrumbs.size() > session_->options.maxBreadcrumbs) session_->breadcrumbs.pop_front();
}

std::optional<std::string> LocalCrashReportClient::captureEvent(CrashEvent event, const EventHint& hint) {
  if (!session_) return std::nullopt;
  // Draws lie in [0, 1), so a rate of 1 keeps every event, 0 keeps none, and 0.25 keeps draws
  // below 0.25.
  if (random_() >= session_->options.sampleRate) return std::nullopt;
  event.kind = CrashEvent::Kind::event;
  if (event.eventId.empty()) event.eventId = randomHex(32);
  // A default-constructed timestamp counts as not set.
  if (event.timestamp == Timestamp{}) event.timestamp = clock_.now();
  session_->fill(event);
  // The event's own breadcrumbs stay in front of the session's.
  event.breadcrumbs.insert(event.breadcrumbs.end(), session_->breadcrumbs.begin(), session_->breadcrumbs.end());
  std::optional<CrashEvent> kept = std::move(event);
  if (session_->options.beforeSend) kept = session_->options.beforeSend(std::move(*kept), hint);
  if (!kept) return std::nullopt;
  session_->send(*kept);
  // Read from the hook's result, so the caller gets the id that was sent.
  return kept->eventId;
}

std::shared_ptr<ClientSpan> LocalCrashReportClient::startTransaction(const std::string& name,
                                                                     const std::string& operation,
                                                                     const std::string& origin) {
  // Drawn once per transaction; its children follow that decision. A stopped client draws no
  // number.
  if (!session_ || random_() >= session_->options.tracesSampleRate) return InactiveSpan::instance();
  auto trace = std::make_shared<Trace>();
  trace->session = session_;
  trace->clock = &clock_;
  trace->traceId = randomHex(32);
  trace->name = name;
  trace->origin = origin;
  return std::make_shared<LocalSpan>(std::move(trace), std::string(), operation);
}

}  // namespace vellumo::crash_report
