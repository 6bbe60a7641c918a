// The AI assistant's two actions over a script's document: new scenes that continue it, and a new version of one
// scene. Each builds its context and prompt, asks the model through the proxy client and reads the tagged answer.
//
// The guard comes first, before anything is read or sent: the assistant switched off, no account signed in, or
// another AI action still running each fail at once without a network request. One action runs at a time; the
// answer always arrives on the loop, exactly once.
#pragma once

#include "engine/ai/LlmProxyClient.hpp"
#include "engine/ai/ReplyParser.hpp"
#include "engine/analysis/entities/Entities.hpp"
#include "engine/document/Node.hpp"

#include <functional>
#include <string>
#include <vector>

namespace varlune::ai {

// Why an action did not give lines. The interface turns each into the writer's message.
namespace reason {
inline constexpr const char* DISABLED = "disabled";                   // the writer switched the assistant off
inline constexpr const char* NOT_AUTHENTICATED = "notAuthenticated";  // no account signed in
inline constexpr const char* BUSY = "busy";                           // another AI action is running
inline constexpr const char* MISSING_SCENE = "missingScene";          // no such scene in the script
inline constexpr const char* NO_CONTENT = "noContent";                // the script has no readable text
inline constexpr const char* NO_CONTEXT = "noContext";                // the scene is not among the tagged scenes
inline constexpr const char* FAILED = "failed";                       // the model or the proxy failed; see error
inline constexpr const char* EMPTY_REPLY = "emptyReply";              // a regeneration answered no paragraph
}  // namespace reason

struct AssistantOutcome {
  bool success = false;
  std::string reason;  // when not a success
  std::string error;   // the failure text (reason FAILED), else empty
  std::vector<ParsedLine> lines;
  std::string sceneId;     // regeneration: the scene asked for
  std::string sceneTitle;  // regeneration: its title
  int sceneIndex = -1;     // regeneration: its position in the scene list

  nlohmann::ordered_json toJson() const;
};

class SceneAssistant {
 public:
  using Done = std::function<void(AssistantOutcome)>;

  struct Guard {
    std::function<bool()> enabled;   // the writer's "AI assistant" switch
    std::function<bool()> signedIn;  // an account (not the anonymous writer) is current
  };

  SceneAssistant(LlmProxyClient& client, Guard guard);

  // count is clamped to 1..AI_MAX_SCENE_COUNT.
  void generateScenes(const document::Document& document, int count, const std::string& instructions, Done done);
  // sceneId names a scene of the document's scene list (ids as the entity calculation makes them for scriptId).
  void regenerateScene(const document::Document& document, const std::string& scriptId, const std::string& sceneId,
                       const std::string& instructions, Done done);

  bool busy() const { return busy_; }
  // The guard's verdict without running anything: empty when an action may start, else its reason.
  std::string refusal() const;

 private:
  void ask(const struct SceneRequest& request, AssistantOutcome base, Done done);

  LlmProxyClient& client_;
  Guard guard_;
  bool busy_ = false;
};

// Where a scene stands in a document's scene list: its index from 0 and its title; index -1 when it is not there.
struct ScenePosition {
  int index = -1;
  std::string title;
};
ScenePosition findScene(const document::Document& document, const std::string& scriptId, const std::string& sceneId);
ScenePosition findScene(const analysis::EntityLists& lists, const std::string& sceneId);

}  // namespace varlune::ai
