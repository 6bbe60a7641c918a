// One HTTP exchange with the cloud backend, and the interface every cloud service sends through. A transport
// answers every request exactly once, on the engine loop, never on the caller's stack: the loop never waits on the
// network. Each request carries its own time limit, after which the transfer is cancelled and answered as timed out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varlune::account {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::int64_t timeoutMs = 5000;
};

struct HttpResponse {
  bool answered = false;  // a complete HTTP answer arrived (any status)
  bool timedOut = false;
  int status = 0;
  std::string body;
  std::string failure;  // why there is no answer; never holds the request's body or headers
  std::int64_t elapsedMs = 0;
};

class HttpTransport {
 public:
  using Done = std::function<void(HttpResponse)>;
  virtual ~HttpTransport() = default;
  virtual void send(HttpRequest request, Done done) = 0;
};

}  // namespace varlune::account
