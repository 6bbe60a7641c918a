/*
 * Builds the program's settings from environment variables and command-line arguments. The
 * environment is read first, so an option given for the same setting replaces it. The final checks
 * run only after both sources are in, and the first problem found ends the reading with a message
 * instead of settings. The token secret, the API key and the provider key have no option and come
 * from the environment alone.
 */
#include "cloud/standin/Settings.hpp"

#include <cstdlib>
#include <string_view>

namespace varlune::cloud {
namespace {

// An unset variable and an empty one give the same result.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

Result<int> parseCount(std::string_view option, const std::string& text, int minimum, int maximum) {
  try {
    std::size_t used = 0;
    int value = std::stoi(text, &used);
    // stoi stops at the first character that is not a digit, so used must reach the end: "80x"
    // reads as 80 with used at 2 of 3 and is refused. Both limits are included.
    if (used == text.size() && value >= minimum && value <= maximum) {
      return value;
    }
  } catch (const std::exception&) {
  }
  return Result<int>::failure(std::string(option) + " expects a whole number from " + std::to_string(minimum) +
                              " to " + std::to_string(maximum));
}

}  // namespace

// The defaults shown are plain text, so a changed default must be changed here too. PGPASSWORD is
// not read by this code; libpq picks it up itself.
std::string usage() {
  return "usage: varlune-cloud --database <libpq connection string> [--listen 127.0.0.1] [--port 0]\n"
         "                     [--port-file <path>] [--public-url <url>] [--db-connections 8] [--threads 16]\n"
         "                     [--token-lifetime 3600] [--llm-url <chat completions url>] [--llm-model <name>]\n"
         "                     [--llm-timeout 60] [--confirm-email on|off] [--mail-dir <folder>]\n"
         "                     [--feedback-dir <folder>]\n"
         "environment: VARLUNE_CLOUD_JWT_SECRET (required, 32+ characters), VARLUNE_CLOUD_API_KEY (required),\n"
         "             PGPASSWORD (database password), VARLUNE_LLM_API_URL, VARLUNE_LLM_API_KEY, VARLUNE_LLM_MODEL\n"
         "Without a language-model address, llm-proxy answers from a small scripted model (tests and demos).\n";
}

Result<Settings> readSettings(const std::vector<std::string>& arguments) {
  Settings settings;
  settings.llmUrl = environment("VARLUNE_LLM_API_URL");
  settings.llmApiKey = environment("VARLUNE_LLM_API_KEY");
  // Assigned only when set, so that an empty variable does not wipe out the model name Settings
  // starts with.
  if (std::string model = environment("VARLUNE_LLM_MODEL"); !model.empty()) {
    settings.llmModel = model;
  }
  settings.jwtSecret = environment("VARLUNE_CLOUD_JWT_SECRET");
  settings.apiKey = environment("VARLUNE_CLOUD_API_KEY");

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Every option takes a value, so this test comes before the name is looked at: an unknown
    // option in last place is reported as missing its value.
    if (i + 1 >= arguments.size()) {
      return Result<Settings>::failure("missing value after " + option);
    }
    // Steps over the value, whatever it looks like: "--listen --port" makes "--port" the address.
    // When an option is repeated, the last one wins.
    const std::string& value = arguments[++i];
    if (option == "--database") {
      settings.databaseConnection = value;
    } else if (option == "--listen") {
      settings.listenAddress = value;
    } else if (option == "--port") {
      // Port 0 is within the range.
      auto port = parseCount(option, value, 0, 65535);
      if (!port) return Result<Settings>::failure(port.error());
      settings.port = *port;
    } else if (option == "--port-file") {
      settings.portFile = value;
    } else if (option == "--public-url") {
      settings.publicUrl = value;
    } else if (option == "--db-connections") {
      auto count = parseCount(option, value, 1, 200);
      if (!count) return Result<Settings>::failure(count.error());
      settings.databaseConnections = *count;
    } else if (option == "--threads") {
      auto count = parseCount(option, value, 1, 512);
      if (!count) return Result<Settings>::failure(count.error());
      settings.workerThreads = *count;
    } else if (option == "--token-lifetime") {
      // The longest lifetime is seven days, 604800 seconds.
      auto seconds = parseCount(option, value, 1, 7 * 24 * 3600);
      if (!seconds) return Result<Settings>::failure(seconds.error());
      settings.accessTokenLifetimeSeconds = *seconds;
    } else if (option == "--confirm-email") {
      if (value != "on" && value != "off") return Result<Settings>::failure("--confirm-email takes on or off");
      settings.confirmEmail = value == "on";
    } else if (option == "--mail-dir") {
      settings.mailDir = value;
    } else if (option == "--feedback-dir") {
      settings.feedbackDir = value;
    } else if (option == "--llm-url") {
      settings.llmUrl = value;
    } else if (option == "--llm-model") {
      settings.llmModel = value;
    } else if (option == "--llm-timeout") {
      auto seconds = parseCount(option, value, 1, 600);
      if (!seconds) return Result<Settings>::failure(seconds.error());
      settings.llmTimeoutSeconds = *seconds;
    } else {
      return Result<Settings>::failure("unknown option " + option);
    }
  }

  if (settings.databaseConnection.empty()) {
    return Result<Settings>::failure("--database is required");
  }
  // size() counts bytes, so a secret with non-ASCII characters can pass with fewer than 32 of
  // them.
  if (settings.jwtSecret.size() < 32) {
    return Result<Settings>::failure("VARLUNE_CLOUD_JWT_SECRET must hold at least 32 characters");
  }
  if (settings.apiKey.empty()) {
    return Result<Settings>::failure("VARLUNE_CLOUD_API_KEY is required");
  }
  if (!settings.llmUrl.empty() && settings.llmUrl.rfind("http://", 0) != 0 &&
      settings.llmUrl.rfind("https://", 0) != 0) {
    return Result<Settings>::failure("the language-model address must start with http:// or https://");
  }
  return settings;
}

}  // namespace varlune::cloud
