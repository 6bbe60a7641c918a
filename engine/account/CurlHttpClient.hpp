// The HTTP transport over libcurl: one worker thread drives every transfer through a curl multi handle, so slow or
// stuck requests never hold the engine loop, and many can run at once. Each transfer's time limit is curl's own
// (CURLOPT_TIMEOUT_MS), which aborts the transfer, so a late answer can never arrive after its timeout was
// reported. Answers are posted to the loop through the scheduler; after shutdown nothing more is delivered.
// libcurl is opened and the worker started by the first request, so a run that never goes online pays for neither;
// where libcurl cannot be opened, every request answers as unreachable with the reason.
#pragma once

#include "engine/account/HttpTransport.hpp"
#include "engine/common/Result.hpp"
#include "engine/common/Scheduler.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace varlune::account {

struct CurlLibrary;

class CurlHttpClient final : public HttpTransport {
 public:
  explicit CurlHttpClient(Scheduler& scheduler);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void send(HttpRequest request, Done done) override;
  // Stops the worker, abandoning transfers in flight; their answers are never delivered. Runs on the loop thread.
  void shutdown();

 private:
  struct Pending {
    HttpRequest request;
    Done done;
  };
  Status start();  // on the loop thread, at the first request
  void run();

  Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::mutex mutex_;
  std::deque<Pending> incoming_;
  bool stopping_ = false;
  const CurlLibrary* curl_ = nullptr;  // set once started
  void* wakeHandle_ = nullptr;  // the multi handle, for curl_multi_wakeup
  std::thread worker_;
};

}  // namespace varlune::account
