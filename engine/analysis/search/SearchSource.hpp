// What the search reads from the local store: the user's projects, their scripts with the stored content, and the
// notes of those scripts. The store provides the real source; tests hand in records of their own.
#pragma once

#include "engine/common/Result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varlune::analysis {

struct SearchProject {
  std::string id;
  std::string name;
  bool deleted = false;  // in the trash (deletedAt set)
};

struct SearchScript {
  std::string id;
  std::string title;
  std::string projectId;
  std::string content;  // as stored: plain, or compressed when isCompressed
  bool isCompressed = false;
  bool deleted = false;
};

struct SearchNote {
  std::string id;
  std::string scriptId;
  std::string content;
  std::string inlineMarkId;
  bool isResolved = false;
};

class SearchSource {
 public:
  virtual ~SearchSource() = default;
  // The user's project list, in the store's order: the projects whose userId is the given user, or every project
  // for the anonymous local user (the list the sidebar shows).
  virtual Result<std::vector<SearchProject>> projectsOfUser(const std::string& userId) = 0;
  // The scripts of the given projects, in the store's order.
  virtual Result<std::vector<SearchScript>> scriptsOfProjects(const std::vector<std::string>& projectIds) = 0;
  // The notes of the given scripts.
  virtual Result<std::vector<SearchNote>> notesOfScripts(const std::vector<std::string>& scriptIds) = 0;
  // The plain document text of a script's stored content; a failure when compressed content cannot be decoded.
  virtual Result<std::string> loadContent(const SearchScript& script) = 0;
};

}  // namespace varlune::analysis
