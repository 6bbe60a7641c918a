// A small deterministic stand-in for a language model, used by llm-proxy when no provider is configured (tests,
// demos, offline development). It reads the request the way the scene generator writes it (how many scenes, which
// scene to regenerate, the script's characters and locations) and answers scenes in the tagged-line format, one
// paragraph per line. The same messages always give the same answer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace varlune::cloud {

struct ModelAnswer {
  std::string content;
  int promptTokens = 0;
  int completionTokens = 0;
};

ModelAnswer answerFromScriptedModel(const nlohmann::json& messages);

}  // namespace varlune::cloud
