/*
 * Performs HTTP requests on one worker thread that drives a libcurl multi handle, so many
 * transfers run at once without blocking the caller. send() queues a request under the mutex and
 * wakes the worker, which starts the transfer, collects the answer and posts the callback to the
 * scheduler. The mutex guards the queue and the stop flag; the easy handles and the transfer map
 * belong to the worker alone. The thread starts with the first request unless start() was called
 * earlier.
 */
#include "engine/account/CurlHttpClient.hpp"

#include "engine/account/CurlLibrary.hpp"

#include <chrono>
#include <map>

namespace varlune::account {
namespace {

// Holds what curl points into while a transfer runs, so it must outlive the easy handle's use of
// it. Living behind a unique_ptr, it keeps its address when ownership moves into the map.
struct Transfer {
  HttpTransport::Done done;
  curl_slist* headers = nullptr;
  std::string body;      // the request body; curl reads it in place
  std::string received;  // the answer body
  std::int64_t timeoutMs = 0;
  std::chrono::steady_clock::time_point started;
};

// Curl may call this many times per answer, hence the append. Returning fewer bytes than were
// offered would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->received.append(data, size * count);
  return size * count;
}

}  // namespace

CurlHttpClient::CurlHttpClient(Scheduler& scheduler) : scheduler_(scheduler) {}

CurlHttpClient::~CurlHttpClient() { shutdown(); }

void CurlHttpClient::shutdown() {
  // Callbacks already posted to the scheduler check this token when they run, so none reaches its
  // caller after shutdown.
  alive_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call, such as the destructor's after an explicit shutdown, must not join or clean
    // up again.
    if (stopping_) return;
    stopping_ = true;
  }
  if (!curl_) return;  // never started
  curl_->multiWakeup(static_cast<CURLM*>(wakeHandle_));
  // The worker uses the multi handle until it leaves run(), so the handle is released only after
  // the join.
  if (worker_.joinable()) worker_.join();
  curl_->multiCleanup(static_cast<CURLM*>(wakeHandle_));
}

Status CurlHttpClient::start() {
  if (curl_) return ok();
  auto library = curlLibrary();
  if (!library) return Status::failure(library.error());
  CURLM* multi = library.value()->multiInit();
  if (!multi) return Status::failure("libcurl could not make a transfer handle");
  // Set only once both library and handle exist. A failed start leaves it null, so the next send()
  // tries again.
  curl_ = library.value();
  wakeHandle_ = multi;
  // Started last, because run() reads curl_ and wakeHandle_ at once.
  worker_ = std::thread([this] { run(); });
  return ok();
}

void CurlHttpClient::send(HttpRequest request, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After shutdown a request is dropped and its callback is not called.
    if (stopping_) return;
  }
  if (Status started = start(); !started) {
    // Answered like any transfer that could not reach the server, and later, never inside the caller's call.
    HttpResponse response;
    response.failure = started.error();
    std::weak_ptr<bool> alive = alive_;
    scheduler_.post([alive, done = std::move(done), response = std::move(response)]() mutable {
      if (alive.lock()) done(std::move(response));
    });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.push_back(Pending{std::move(request), std::move(done)});
  }
  // multiWakeup may be called from another thread. It ends the worker's wait, so the request
  // needn't sit until the poll times out.
  curl_->multiWakeup(static_cast<CURLM*>(wakeHandle_));
}

void CurlHttpClient::run() {
  const CurlLibrary& curl = *curl_;
  CURLM* multi = static_cast<CURLM*>(wakeHandle_);
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::weak_ptr<bool> alive = alive_;

  const auto deliver = [this, alive](HttpTransport::Done done, HttpResponse response) {
    scheduler_.post([alive, done = std::move(done), response = std::move(response)]() mutable {
      if (alive.lock()) done(std::move(response));
    });
  };

  for (;;) {
    std::deque<Pending> fresh;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      // Swapping takes the whole queue in one step, so the lock isn't held while transfers are set
      // up.
      fresh.swap(incoming_);
    }
    for (Pending& pending : fresh) {
      CURL* easy = curl.easyInit();
      auto transfer = std::make_unique<Transfer>();
      transfer->done = std::move(pending.done);
      transfer->body = std::move(pending.request.body);
      transfer->timeoutMs = pending.request.timeoutMs;
      // Elapsed time counts from here, when the worker picks the request up, not from send().
      transfer->started = std::chrono::steady_clock::now();
      for (const auto& [name, value] : pending.request.headers) {
        transfer->headers = curl.slistAppend(transfer->headers, (name + ": " + value).c_str());
      }
      // No "Expect: 100-continue" before a large body: it costs a round trip, and a whole second (curl's wait) with a
      // server that never answers it, as the local stand-in does not.
      if (pending.request.method != "GET") transfer->headers = curl.slistAppend(transfer->headers, "Expect:");
      curl.easySetopt(easy, CURLOPT_URL, pending.request.url.c_str());
      curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      // Keeps curl from using signals for timeouts, which don't mix with threads.
      curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
      // A redirect is handed back as an ordinary answer with its 3xx status.
      curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
      curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(pending.request.timeoutMs));
      curl.easySetopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
      curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, collect);
      curl.easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());
      curl.easySetopt(easy, CURLOPT_PRIVATE, transfer.get());
      const std::string& method = pending.request.method;
      if (method == "GET") {
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
      } else {
        curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // Curl doesn't copy this data, so it points at the Transfer's own string rather than at
        // the request, which is gone after this round. The size is passed separately, so zero
        // bytes in the body don't cut it short.
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
      }
      curl.multiAddHandle(multi, easy);
      transfers.emplace(easy, std::move(transfer));
    }

    int running = 0;
    curl.multiPerform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      auto found = transfers.find(easy);
      Transfer& transfer = *found->second;
      HttpResponse response;
      response.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - transfer.started)
                               .count();
      // Copied out now, since the message is no longer valid once its handle is removed from the
      // multi handle.
      const CURLcode code = message->data.result;
      // This means the exchange completed, whatever the status: a 404 is answered too. Only
      // transport failures take the other branch.
      if (code == CURLE_OK) {
        long status = 0;
        curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.answered = true;
        response.status = static_cast<int>(status);
        response.body = std::move(transfer.received);
      } else {
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.failure = curl.easyStrerror(code);
      }
      curl.multiRemoveHandle(multi, easy);
      curl.slistFreeAll(transfer.headers);
      curl.easyCleanup(easy);
      // Moved out before the erase destroys the Transfer that holds it.
      HttpTransport::Done done = std::move(transfer.done);
      transfers.erase(found);
      deliver(std::move(done), std::move(response));
    }
    // Sleeps until there is socket activity or a wakeup, for at most a second. A wakeup sent just
    // before this call still ends it, so a request queued after the swap isn't left waiting.
    curl.multiPoll(multi, nullptr, 0, 1000, nullptr);
  }

  // Transfers still running at shutdown are released without an answer.
  for (auto& [easy, transfer] : transfers) {
    curl.multiRemoveHandle(multi, easy);
    curl.slistFreeAll(transfer->headers);
    curl.easyCleanup(easy);
  }
}

}  // namespace varlune::account
