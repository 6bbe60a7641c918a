// The stand-in's settings, from command-line options (addresses, limits) and environment variables (secrets, which
// never appear on a command line where other users of the machine could read them).
#pragma once

#include <string>
#include <vector>

#include "engine/common/Result.hpp"

namespace varlune::cloud {

struct Settings {
  std::string databaseConnection;  // libpq connection string; the password comes from PGPASSWORD or a .pgpass file
  std::string listenAddress = "127.0.0.1";
  int port = 0;                    // 0: any free port, reported on standard output and in portFile
  std::string portFile;
  int databaseConnections = 8;
  int workerThreads = 16;
  int accessTokenLifetimeSeconds = 3600;
  std::string publicUrl;           // issuer of the tokens; defaults to the listening address
  bool confirmEmail = false;       // --confirm-email on: sign-ups wait for the emailed link before they sign in
  std::string mailDir;             // --mail-dir: where the emails (confirmation, reset links) are written as files
  std::string feedbackDir;         // --feedback-dir: where feedback-form submissions are stored (POST /feedback/<id>)

  std::string jwtSecret;           // VARLUNE_CLOUD_JWT_SECRET (at least 32 characters)
  std::string apiKey;              // VARLUNE_CLOUD_API_KEY: the publishable key every request must carry

  std::string llmUrl;              // VARLUNE_LLM_API_URL or --llm-url: an OpenAI-compatible chat-completions address
  std::string llmApiKey;           // VARLUNE_LLM_API_KEY
  std::string llmModel = "gpt-4o-mini";  // VARLUNE_LLM_MODEL or --llm-model
  int llmTimeoutSeconds = 60;
};

// Reads the options and the environment; an unknown option or a missing or weak secret is an error.
Result<Settings> readSettings(const std::vector<std::string>& arguments);

std::string usage();

}  // namespace varlune::cloud
