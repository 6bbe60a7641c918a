#include "engine/account/CurlHttpClient.hpp"

#include <curl/curl.h>

#include <chrono>
#include <map>

namespace varlune::account {
namespace {

struct Transfer {
  HttpTransport::Done done;
  curl_slist* headers = nullptr;
  std::string body;      // the request body; curl reads it in place
  std::string received;  // the answer body
  std::int64_t timeoutMs = 0;
  std::chrono::steady_clock::time_point started;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->received.append(data, size * count);
  return size * count;
}

std::once_flag globalInit;

}  // namespace

CurlHttpClient::CurlHttpClient(Scheduler& scheduler) : scheduler_(scheduler) {
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURLM* multi = curl_multi_init();
  wakeHandle_ = multi;
  worker_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() { shutdown(); }

void CurlHttpClient::shutdown() {
  alive_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(wakeHandle_));
  if (worker_.joinable()) worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(wakeHandle_));
}

void CurlHttpClient::send(HttpRequest request, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    incoming_.push_back(Pending{std::move(request), std::move(done)});
  }
  curl_multi_wakeup(static_cast<CURLM*>(wakeHandle_));
}

void CurlHttpClient::run() {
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
      fresh.swap(incoming_);
    }
    for (Pending& pending : fresh) {
      CURL* easy = curl_easy_init();
      auto transfer = std::make_unique<Transfer>();
      transfer->done = std::move(pending.done);
      transfer->body = std::move(pending.request.body);
      transfer->timeoutMs = pending.request.timeoutMs;
      transfer->started = std::chrono::steady_clock::now();
      for (const auto& [name, value] : pending.request.headers) {
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
      }
      curl_easy_setopt(easy, CURLOPT_URL, pending.request.url.c_str());
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(pending.request.timeoutMs));
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
      const std::string& method = pending.request.method;
      if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
      }
      curl_multi_add_handle(multi, easy);
      transfers.emplace(easy, std::move(transfer));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      auto found = transfers.find(easy);
      Transfer& transfer = *found->second;
      HttpResponse response;
      response.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - transfer.started)
                               .count();
      const CURLcode code = message->data.result;
      if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.answered = true;
        response.status = static_cast<int>(status);
        response.body = std::move(transfer.received);
      } else {
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.failure = curl_easy_strerror(code);
      }
      curl_multi_remove_handle(multi, easy);
      curl_slist_free_all(transfer.headers);
      curl_easy_cleanup(easy);
      HttpTransport::Done done = std::move(transfer.done);
      transfers.erase(found);
      deliver(std::move(done), std::move(response));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  for (auto& [easy, transfer] : transfers) {
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(transfer->headers);
    curl_easy_cleanup(easy);
  }
}

}  // namespace varlune::account
