// The "llm-proxy" function under /functions/v1: for a signed-in caller, forwards "messages", "temperature" and
// "maxTokens" to the configured OpenAI-compatible chat-completions endpoint and answers
// {"success": true, "content", "usage": {"promptTokens", "completionTokens", "totalTokens"}}, or
// {"success": false, "error"} with a failing status. Provider failures and time-outs are failures, never successes.
// Without a configured endpoint the answer comes from the scripted model. The provider key is only ever sent to
// the provider: it is neither logged nor answered.
#pragma once

#include <httplib.h>

#include "cloud/standin/Services.hpp"

namespace varlune::cloud {

void registerFunctionRoutes(httplib::Server& server, Services& services);

}  // namespace varlune::cloud
