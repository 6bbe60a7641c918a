// A small deterministic stand-in for a language model, used by llm-proxy when no provider is configured (tests,
// demos, offline development). It reads the request the way the scene generator writes it (how many scenes, which
// scene to regenerate, the script's characters and locations) and answers scenes in the tagged-line format, one
// paragraph per line. The same messages always give the same answer.
//
// Tests steer it with directives anywhere in the last user message (the writer's instructions carry them there):
//   "SCRIPTED MODEL: wait <ms>"     answers after that pause (at most 30 s), as a slow provider would
//   "SCRIPTED MODEL: fail <text>"   fails with that text, as the deployed function reports a provider failure
//   "SCRIPTED MODEL: untagged"      answers prose without a single tag
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace varlune::cloud {

struct ModelAnswer {
  std::string content;
  std::string failure;  // not empty: the request fails with this text
  int delayMs = 0;
  int promptTokens = 0;
  int completionTokens = 0;
};

ModelAnswer answerFromScriptedModel(const nlohmann::json& messages);

}  // namespace varlune::cloud
