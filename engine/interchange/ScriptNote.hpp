// A note that an imported file carried (Fountain's [[...]], Final Draft's ScriptNote). The paragraph it belongs to
// marks its text with comment runs whose commentId is the note's inlineMarkId, as the editor marks the writer's own
// notes; the caller stores the note records beside the document.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace varlune::interchange {

struct ScriptNote {
  std::string inlineMarkId;  // "comment-" + a random UUID
  std::string content;       // trimmed, may span lines
  std::string color;         // a palette name

  bool operator==(const ScriptNote&) const = default;
};

// A fresh inline mark id: "comment-" followed by a random UUID.
std::string newCommentId();

// The notes' contents by inline mark id, as the exporters look them up.
using NoteContents = std::map<std::string, std::string, std::less<>>;

}  // namespace varlune::interchange
