// The scripts whose stored text a pull from the cloud changed after the editor last read them. Until the editor reads
// such a script again, a content save for it is built on text the store no longer holds: storing it would put the
// old text back over the other device's and push it up, so the save is kept as a version instead (EditorSaves).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace varlune::app {

class ReplacedScripts {
 public:
  void noteReplaced(const std::vector<std::string>& scriptIds) { replaced_.insert(scriptIds.begin(), scriptIds.end()); }
  // The editor read the stored text (activation): its next saves build on it.
  void noteRead(const std::string& scriptId) { replaced_.erase(scriptId); }
  bool replacedSinceRead(const std::string& scriptId) const { return replaced_.contains(scriptId); }

 private:
  std::set<std::string> replaced_;
};

}  // namespace varlune::app
