// varlune-cloud: a local stand-in for the cloud backend. It speaks the HTTP API of Supabase's Auth, database
// functions (PostgREST) and edge functions for the calls the program makes, backed by a real PostgreSQL server that
// carries the same migrations as the deployed backend, so the program's cloud client works against it unchanged.
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "cloud/standin/AuthRoutes.hpp"
#include "cloud/standin/Crypto.hpp"
#include "cloud/standin/FeedbackRoutes.hpp"
#include "cloud/standin/LlmProxy.hpp"
#include "cloud/standin/RestRoutes.hpp"
#include "cloud/standin/Services.hpp"
#include "engine/common/Log.hpp"

namespace {

constexpr const char* kPrefix = "[Cloud]";
constexpr std::size_t kMaximumBodyBytes = 64 * 1024 * 1024;

// Answers browsers' preflight requests and lets pages of any origin read the answers, as Supabase does; access is
// decided by the key and the token, never by the origin.
void allowCrossOrigin(httplib::Server& server) {
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                              {"Access-Control-Allow-Headers",
                               "authorization, apikey, content-type, x-client-info, prefer, x-supabase-api-version"},
                              {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS"}});
  server.Options(R"(/.*)", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
}

// Stops the server on SIGINT or SIGTERM, from a thread of its own rather than inside a signal handler.
std::thread stopOnSignal(httplib::Server& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    varlune::log::info(kPrefix, "Stopping");
    server.stop();
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varlune;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << cloud::usage();
    return 0;
  }
  Result<cloud::Settings> settings = cloud::readSettings(arguments);
  if (!settings) {
    std::cerr << "varlune-cloud: " << settings.error() << "\n" << cloud::usage();
    return 2;
  }
  if (!cloud::crypto::initialise()) {
    log::error(kPrefix, "libsodium could not be initialised");
    return 1;
  }

  httplib::Server server;
  int port = settings->port == 0 ? server.bind_to_any_port(settings->listenAddress)
                                 : (server.bind_to_port(settings->listenAddress, settings->port) ? settings->port : -1);
  if (port <= 0) {
    log::error(kPrefix, "Cannot listen on", settings->listenAddress + ":" + std::to_string(settings->port));
    return 1;
  }
  std::string issuer = (settings->publicUrl.empty()
                            ? "http://" + settings->listenAddress + ":" + std::to_string(port)
                            : settings->publicUrl) +
                       "/auth/v1";
  cloud::Services services(std::move(*settings), issuer);

  std::string reason;
  if (!services.database.open(reason)) {
    log::error(kPrefix, "Cannot connect to the database:", reason);
    return 1;
  }

  int threads = services.settings.workerThreads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_payload_max_length(kMaximumBodyBytes);
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    log::info(kPrefix, request.method + " " + request.path + " " + std::to_string(response.status));
  });
  allowCrossOrigin(server);
  cloud::registerAuthRoutes(server, services);
  cloud::registerRestRoutes(server, services);
  cloud::registerFunctionRoutes(server, services);
  cloud::registerFeedbackRoutes(server, services);

  std::thread signalThread = stopOnSignal(server);
  if (services.settings.llmUrl.empty()) {
    log::info(kPrefix, "No language model configured: llm-proxy answers from the scripted model");
  }
  log::info(kPrefix, "Listening on http://" + services.settings.listenAddress + ":" + std::to_string(port));
  std::cout << "listening on http://" << services.settings.listenAddress << ":" << port << std::endl;
  if (!services.settings.portFile.empty()) {
    std::string temporary = services.settings.portFile + ".part";
    std::ofstream(temporary) << port << "\n";
    std::rename(temporary.c_str(), services.settings.portFile.c_str());
  }
  bool clean = server.listen_after_bind();
  pthread_kill(signalThread.native_handle(), SIGTERM);
  signalThread.join();
  return clean ? 0 : 1;
}
