/*
 * Turns a list of chat messages into a finished answer without any network, clock or random
 * source. A hash of all message texts becomes the seed from which each character, place and line
 * is picked, while the scene count, heading, names and test directives are read from the last user
 * message alone. Directives are handled before any scene is written: a failure or an untagged
 * answer returns early, and a wait is only recorded in the result, not slept here. Otherwise the
 * scenes are written one after another and the token counts are estimated from text lengths.
 */
#include "cloud/standin/ScriptedModel.hpp"

#include <algorithm>
#include <cstdint>
#include <regex>
#include <sstream>
#include <vector>

namespace varlune::cloud {
namespace {

constexpr int kMaximumScenes = 10;
constexpr int kCharactersPerToken = 4;
constexpr int kMaximumDelayMs = 30000;

std::uint64_t fingerprint(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  // Bytes are read as unsigned so that one above 127 is not sign-extended into the high bits of
  // the hash. The multiplication wraps modulo 2^64, which is well defined for unsigned numbers.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The names after the first line starting with one of the labels, split at ", ".
std::vector<std::string> namesAfter(const std::string& prompt, const std::vector<std::string>& labels) {
  std::istringstream lines(prompt);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& label : labels) {
      if (line.rfind(label, 0) == 0) {
        std::vector<std::string> names;
        std::string rest = line.substr(label.size());
        std::size_t start = 0;
        // A start equal to the length is allowed: after a trailing ", " the last substr is empty
        // and its name is dropped.
        while (start <= rest.size()) {
          std::size_t comma = rest.find(", ", start);
          std::string name = trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
          if (!name.empty()) names.push_back(name);
          if (comma == std::string::npos) break;
          start = comma + 2;
        }
        // A label with nothing behind it does not end the search; a later line may still give
        // names.
        if (!names.empty()) return names;
      }
    }
  }
  return {};
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Rounds up: 9 characters give (9 + 3) / 4 = 3 tokens, none give 0.
int tokensOf(std::size_t characters) {
  return static_cast<int>((characters + kCharactersPerToken - 1) / kCharactersPerToken);
}

}  // namespace

ModelAnswer answerFromScriptedModel(const nlohmann::json& messages) {
  std::string allText;
  std::string request;  // the last user message
  // Each message must be an object whose "content" and "role", where present, are strings; value()
  // throws on other types.
  for (const nlohmann::json& message : messages) {
    std::string content = message.value("content", std::string());
    allText += content;
    if (message.value("role", std::string()) == "user") request = content;
  }
  std::uint64_t seed = fingerprint(allText);

  int sceneCount = 1;
  std::smatch match;
  static const std::regex countPattern(R"(Write (\d+) new scenes?)");
  if (std::regex_search(request, match, countPattern)) {
    // Three digits at most reach stoi, so a long number cannot overflow: 12345 becomes 123, then
    // 10. A count of 0 becomes 1.
    sceneCount = std::clamp(std::stoi(match[1].str().substr(0, 3)), 1, kMaximumScenes);
  }
  std::string regeneratedHeading;
  static const std::regex regeneratePattern(R"(Regenerate this scene: ([^\n]*))");
  if (std::regex_search(request, match, regeneratePattern)) {
    regeneratedHeading = trim(match[1].str());
    sceneCount = 1;
  }

  static const std::regex waitPattern(R"(SCRIPTED MODEL: wait (\d{1,6}))");
  static const std::regex failPattern(R"(SCRIPTED MODEL: fail ([^\n]+))");
  ModelAnswer directed;
  if (std::regex_search(request, match, waitPattern)) {
    directed.delayMs = std::min(std::stoi(match[1].str()), kMaximumDelayMs);
  }
  if (std::regex_search(request, match, failPattern)) {
    directed.failure = trim(match[1].str());
    // The early returns keep the recorded delay and leave both token counts at 0.
    return directed;
  }
  if (request.find("SCRIPTED MODEL: untagged") != std::string::npos) {
    directed.content = "Here is a scene for you.\nIt has no tags at all.";
    return directed;
  }

  std::vector<std::string> characters = namesAfter(request, {"CHARACTERS IN THIS SCRIPT: ", "AVAILABLE CHARACTERS: "});
  std::vector<std::string> locations = namesAfter(request, {"LOCATIONS IN THIS SCRIPT: ", "KNOWN LOCATIONS: "});
  if (characters.empty()) characters = {"MAYA", "THEO"};
  // The choice of a second speaker below needs at least two entries.
  if (characters.size() == 1) characters.push_back("STRANGER");
  if (locations.empty()) locations = {"KITCHEN", "ROOFTOP", "TRAIN PLATFORM"};

  static const std::vector<std::string> times = {"DAY", "NIGHT", "MORNING", "EVENING"};
  static const std::vector<std::string> actions = {
      "Rain taps against the window. The room holds its breath.",
      "A kettle begins to whistle, unnoticed.",
      "Footsteps echo and fade. Somewhere a door closes.",
      "Light flickers across a table covered in old letters.",
  };
  static const std::vector<std::string> lines = {
      "We can't keep pretending nothing happened.",
      "Then tell me what you saw.",
      "I only know what I heard.",
      "That's not an answer.",
      "It's the only one I have.",
  };
  static const std::vector<std::string> directions = {"quietly", "without looking up", "after a beat"};

  std::ostringstream out;
  for (int scene = 0; scene < sceneCount; ++scene) {
    std::uint64_t pick = seed + static_cast<std::uint64_t>(scene) * 7919ULL;
    const std::string& first = characters[pick % characters.size()];
    // When both picks name the same character, the next one in the list speaks instead. With two
    // characters and pick 8, both indexes are 0, so the second becomes 1.
    const std::string& second = characters[(pick / 7 + 1) % characters.size()] == first
                                    ? characters[(pick % characters.size() + 1) % characters.size()]
                                    : characters[(pick / 7 + 1) % characters.size()];
    std::string heading = !regeneratedHeading.empty()
                              ? regeneratedHeading
                              : "INT. " + upper(locations[(pick / 3) % locations.size()]) + " - " +
                                    times[(pick / 11) % times.size()];
    // A scene's last line is written without a newline, so this one ends it before the next
    // heading.
    if (scene > 0) out << "\n";
    out << "[HEADING] " << heading << "\n";
    out << "[ACTION] " << actions[(pick / 13) % actions.size()] << "\n";
    out << "[CHARACTER] " << upper(first) << "\n";
    out << "[PAREN] " << directions[(pick / 17) % directions.size()] << "\n";
    out << "[DIALOGUE] " << lines[(pick / 19) % lines.size()] << "\n";
    out << "[CHARACTER] " << upper(second) << "\n";
    out << "[DIALOGUE] " << lines[(pick / 19 + 1) % lines.size()] << "\n";
    out << "[ACTION] " << first << " turns away.";
    if (scene + 1 == sceneCount) out << "\n[TRANSITION] CUT TO:";
  }
  // Starting from the directives carries a requested delay into a normal answer.
  ModelAnswer answer = directed;
  answer.content = out.str();
  answer.promptTokens = tokensOf(allText.size());
  answer.completionTokens = tokensOf(answer.content.size());
  return answer;
}

}  // namespace varlune::cloud
