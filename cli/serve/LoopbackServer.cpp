/*
 * Serves the interface's assets, the engine's calls and its event stream over HTTP on 127.0.0.1.
 * The constructor registers the routes; bind must then succeed before run, since it sets the port
 * that the Host and Origin checks and address() use. A call blocks its worker until the engine
 * answers, while events pass from the hub through a queue per stream to the worker that writes
 * them. All streams share one mutex, one condition variable and the stopping flag, which stop()
 * sets to release their workers.
 */
#include "cli/serve/LoopbackServer.hpp"

#include "cli/serve/RequestGuard.hpp"
#include "engine/bridge/PageStartValues.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "host/assets/PageStart.hpp"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace varlune::cli {
namespace {

constexpr auto kKeepAlive = std::chrono::seconds(15);  // a comment line keeps idle event streams open
constexpr std::size_t kWorkerThreads = 16;             // event streams each hold one while open

void refuse(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(bridge::Json{{"error", {{"code", "refused"}, {"message", message}}}}.dump(),
                       "application/json");
}

// Keeps an absent header (nullopt) apart from an empty one, which get_header_value alone would
// both give as an empty string.
std::optional<std::string> header(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

}  // namespace

// One queue of formatted messages per open event stream. The engine's hub fills it on the loop thread; the
// stream's worker drains it.
struct LoopbackServer::EventStreams {
  struct Stream {
    std::deque<std::string> messages;
  };
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
};

// The streams' state is held by shared_ptr because subscriptions and content providers keep copies
// of it, so it lives until the last of them is gone.
LoopbackServer::LoopbackServer(bridge::Engine& engine, const host::AssetStore& assets, std::string token)
    : engine_(engine),
      assets_(assets),
      token_(std::move(token)),
      server_(std::make_unique<httplib::Server>()),
      streams_(std::make_shared<EventStreams>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // Small request-answer exchanges: waiting to coalesce packets would add tens of milliseconds to every call.
  server_->set_tcp_nodelay(true);
  routes();
}

LoopbackServer::~LoopbackServer() { stop(); }

Result<int> LoopbackServer::bind(int port) {
  // Port 0 lets the system pick a free port and returns its number; bind_to_port only says yes or
  // no, so its answer is mapped to the port or -1.
  const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port)
                                                                             ? port
                                                                             : -1);
  if (bound <= 0) return Result<int>::failure("could not listen on 127.0.0.1:" + std::to_string(port));
  port_ = bound;
  return bound;
}

// Blocks the calling thread, serving requests until stop() is called.
bool LoopbackServer::run() { return server_->listen_after_bind(); }

void LoopbackServer::stop() {
  {
    // The flag changes under the lock so that a worker between testing its condition and going to
    // sleep cannot miss the wake-up. It is set before the server stops, because open streams would
    // otherwise keep their workers busy.
    std::lock_guard lock(streams_->mutex);
    streams_->stopping = true;
  }
  streams_->wake.notify_all();
  server_->stop();
}

std::string LoopbackServer::address() const {
  // Browsers do not send the part after # to the server, so the page has to pass the token on
  // itself: in the Authorization header for calls, as a query parameter for events.
  return "http://127.0.0.1:" + std::to_string(port_) + "/#token=" + token_;
}

void LoopbackServer::routes() {
  // Every request, assets included, must name this server: a page on a rebinding DNS name gets nothing.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (!hostAllowed(request.get_header_value("Host"), port_)) {
      refuse(response, 403, "unknown host");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!originAllowed(header(request, "Origin"), port_)) {
      refuse(response, 403, "requests from other origins are refused");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->Post(std::string(config::BRIDGE_CALL_PATH), [this](const httplib::Request& request,
                                                               httplib::Response& response) {
    const std::string authorization = request.get_header_value("Authorization");
    auto given = bearerToken(authorization);
    if (!given || !tokenMatches(*given, token_)) {
      refuse(response, 401, "a bridge call needs the access token");
      return;
    }
    // The worker waits for the loop's answer; long calls hold one worker, never the loop.
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    // The callback must run exactly once: the worker waits in future.get() until it does, and a
    // second set_value would throw.
    engine_.call(request.body, [answer](std::string text) { answer->set_value(std::move(text)); });
    response.set_header("Cache-Control", "no-store");
    response.set_content(future.get(), "application/json");
  });

  server_->Get(std::string(config::BRIDGE_EVENTS_PATH), [this](const httplib::Request& request,
                                                              httplib::Response& response) {
    // EventSource cannot send headers: the token comes as a query parameter here.
    if (!tokenMatches(request.get_param_value("token"), token_)) {
      refuse(response, 401, "the event stream needs the access token");
      return;
    }
    auto streams = streams_;
    auto stream = std::make_shared<EventStreams::Stream>();
    const auto subscription = engine_.events().subscribe(
        [streams, stream](std::string_view event, const nlohmann::ordered_json& data) {
          // Dumping escapes line breaks, so the payload stays on the single data line that the
          // blank line after it ends. Invalid UTF-8 is replaced, as the default handler would
          // throw in the hub's callback.
          const std::string payload = bridge::Json{{"event", event}, {"data", data}}.dump(
              -1, ' ', false, bridge::Json::error_handler_t::replace);
          {
            std::lock_guard lock(streams->mutex);
            stream->messages.push_back("data: " + payload + "\n\n");
          }
          // Wakes every stream, since they share one condition variable; those whose own queue is
          // still empty go back to waiting.
          streams->wake.notify_all();
        });
    response.set_header("Cache-Control", "no-store");
    bridge::EventHub& hub = engine_.events();
    response.set_chunked_content_provider(
        "text/event-stream",
        [streams, stream, first = std::make_shared<bool>(true)](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(streams->mutex);
          // The first round sends a comment at once, so the client sees the stream open without
          // waiting for an event or the keep-alive. The flag sits behind a pointer because the
          // lambda is not mutable.
          if (*first) {
            *first = false;
            lock.unlock();
            const std::string hello = ": connected\n\n";
            return sink.write(hello.data(), hello.size());
          }
          streams->wake.wait_for(lock, kKeepAlive, [&] { return streams->stopping || !stream->messages.empty(); });
          // Returning false ends the stream and frees its worker; messages still queued are
          // dropped.
          if (streams->stopping) return false;
          std::string out;
          while (!stream->messages.empty()) {
            out += stream->messages.front();
            stream->messages.pop_front();
          }
          // Writing can block on a slow client, and holding the shared mutex meanwhile would stall
          // the hub's callback and the other streams.
          lock.unlock();
          // Nothing queued means the 15 seconds ran out. EventSource ignores lines that start with
          // a colon, but a failed write reveals a client that has gone, which leads to the
          // unsubscribe below.
          if (out.empty()) out = ": keep-alive\n\n";
          return sink.write(out.data(), out.size());
        },
        [&hub, subscription](bool) { hub.unsubscribe(subscription); });
  });

  auto serveAsset = [this](const httplib::Request& request, httplib::Response& response) {
    // The target is the text as sent, while httplib's path is already percent-decoded. Query and
    // fragment are cut off before the lookup: "/index.html?v=2" becomes "/index.html".
    std::string path = request.target.empty() ? request.path : request.target;
    if (auto query = path.find_first_of("?#"); query != std::string::npos) path.erase(query);
    auto asset = assets_.getAsset(path);
    if (!asset) {
      response.status = 404;
      response.set_content(asset.error(), "text/plain; charset=utf-8");
      return;
    }
    if (asset->path.ends_with(".html")) {
      // The appearance and the language go onto the page itself, so that its first frame is already right.
      const auto start = bridge::readPageStartValues(engine_);
      asset->bytes = host::withPageStart(std::move(asset->bytes), start.theme, start.language);
    }
    if (asset->contentSecurityPolicy) response.set_header("Content-Security-Policy", *asset->contentSecurityPolicy);
    response.set_header("Cache-Control", "no-cache");
    response.set_content(std::move(asset->bytes), asset->contentType);
  };
  // Registered last, because httplib tries GET patterns in order of registration and this one
  // would also match the events path.
  server_->Get(".*", serveAsset);
}

}  // namespace varlune::cli
