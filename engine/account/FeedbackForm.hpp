// The feedback form's sending side: the writer's suggestion, bug report or rating goes as JSON to an outside
// form-submission service, through the engine's HTTP transport (the page itself never talks to another origin).
// Where it goes is deployment data, never compiled in: the environment (VARLUNE_FEEDBACK_ENDPOINT,
// VARLUNE_FEEDBACK_FORM_ID, VARLUNE_FEEDBACK_SPAM_KEY, VARLUNE_FEEDBACK_SPAM_ENDPOINT) wins over "settings.json" in
// the data folder ({"feedbackEndpoint", "feedbackFormId", "feedbackSpamKey", "feedbackSpamEndpoint"}), like the
// backend's address. Without an endpoint and a form id the form is not offered.
#pragma once

#include "engine/account/HttpTransport.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace varlune::account {

struct FeedbackSettings {
  std::string endpoint;      // the service's submission address, without a trailing slash
  std::string formId;        // the form at that service
  std::string spamKey;       // the spam-protection service's public key; empty: no token is asked for
  std::string spamEndpoint;  // where a token for that key is obtained

  bool configured() const { return !endpoint.empty() && !formId.empty(); }
};

FeedbackSettings loadFeedbackSettings(const std::filesystem::path& dataFolder);

class FeedbackForm {
 public:
  // {"success": true} or {"success": false, "error": reason}; always on the loop, exactly once.
  using Done = std::function<void(nlohmann::ordered_json outcome)>;

  FeedbackForm(FeedbackSettings settings, HttpTransport& http) : settings_(std::move(settings)), http_(http) {}

  const FeedbackSettings& settings() const { return settings_; }

  // Posts `body` (the form's fields, in the order the page built them) to the endpoint followed by "/" and the
  // URL-encoded form id. With a spam-protection key, a token is obtained first and added as "_botpoison"; failing to
  // get one fails the submission. Any answer other than a success status fails it too (its body goes to the log
  // only).
  void submit(nlohmann::ordered_json body, Done done);

 private:
  void post(nlohmann::ordered_json body, Done done);

  FeedbackSettings settings_;
  HttpTransport& http_;
};


}  // namespace varlune::account
