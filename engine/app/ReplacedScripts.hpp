// The scripts whose stored text the editor must not save over, so that a content save for them is kept as a version
// instead (EditorSaves):
// - replaced: a pull from the cloud changed the text after the editor last read it. Until the editor reads it again,
//   a save is built on text the store no longer holds; storing it would put the old text back over the other
//   device's and push it up.
// - refused: the editor's last read found the stored text unreadable, so the script is open read-only; whatever a
//   save for it holds was not built on that text, and storing it would destroy every word the store still keeps.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace varlune::app {

class ReplacedScripts {
 public:
  void noteReplaced(const std::vector<std::string>& scriptIds) { replaced_.insert(scriptIds.begin(), scriptIds.end()); }
  // The editor read the stored text (activation): its next saves build on it.
  void noteRead(const std::string& scriptId) {
    replaced_.erase(scriptId);
    refused_.erase(scriptId);
  }
  // The editor's read found the stored text unreadable: it is open read-only.
  void noteRefused(const std::string& scriptId) {
    replaced_.erase(scriptId);
    refused_.insert(scriptId);
  }
  bool replacedSinceRead(const std::string& scriptId) const { return replaced_.contains(scriptId); }
  bool refusedAtRead(const std::string& scriptId) const { return refused_.contains(scriptId); }

 private:
  std::set<std::string> replaced_;
  std::set<std::string> refused_;
};

}  // namespace varlune::app
