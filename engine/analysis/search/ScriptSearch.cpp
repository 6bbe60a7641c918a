/*
 * Finds a query in a user's scripts and their notes and returns the hits in display order.
 * searchScripts checks the query length and builds a Search for that one request; its run reads
 * projects, then scripts, then notes, looking up each by the ids of the step before. Script and
 * note hits gather in one list, and its size is what the limit is checked against. A failed list
 * read travels as an exception to searchScripts and becomes a logged, empty answer, while a script
 * whose own content cannot be read is passed over.
 */
#include "engine/analysis/search/ScriptSearch.hpp"

#include "engine/analysis/search/FoldedTextCache.hpp"
#include "engine/analysis/search/HitLocation.hpp"
#include "engine/analysis/search/SearchableText.hpp"
#include "engine/analysis/search/Snippet.hpp"
#include "engine/common/Text.hpp"
#include "engine/common/Log.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/document/StoredDocument.hpp"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace varlune::analysis {
namespace {

constexpr std::string_view kPrefix = "[SearchService]";

// Not derived from std::exception, so searchScripts needs a catch clause of its own for it.
struct StoreFailure {
  std::string message;
};

// Unwraps a store result or throws, which abandons the whole search. Loading one script's content
// does not go through here, so a single bad script cannot end the search.
template <typename T>
T take(Result<T> result) {
  if (!result) throw StoreFailure{result.error()};
  return std::move(result).value();
}

class Search {
 public:
  // The query is folded the same way as the texts it is compared with, and kept both as code
  // points and as UTF-8 for the cached texts. The limit is clamped from below too: a request for 0
  // or -5 results gets 1.
  Search(SearchSource& source, FoldedTextCache& texts, const SearchRequest& request)
      : source_(source),
        texts_(texts),
        query_(text::foldCase(text::decode(request.query))),
        foldedQuery_(text::encode(query_)),
        limit_(static_cast<std::size_t>(std::clamp<long long>(request.limit, 1, config::SEARCH_MAX_RESULTS))) {}

  std::vector<SearchResult> run(const std::string& userId) {
    std::unordered_map<std::string, SearchProject> projects;
    std::vector<std::string> projectIds;
    for (auto& project : take(source_.projectsOfUser(userId))) {
      if (project.deleted) continue;
      // The id is copied before the project is moved into the map. The separate list also keeps
      // the store's order, which an unordered map would lose.
      projectIds.push_back(project.id);
      projects.emplace(project.id, std::move(project));
    }
    if (projects.empty()) return {};

    std::vector<SearchScript> scripts;
    for (auto& script : take(source_.scriptsOfProjects(projectIds))) {
      if (!script.deleted) scripts.push_back(std::move(script));
    }
    // Points into scripts, which must not grow or be reordered from here on.
    std::unordered_map<std::string, const SearchScript*> scriptsById;
    for (const auto& script : scripts) {
      // Registered before the content check, so the notes of a script with empty content are still
      // searched.
      scriptsById.emplace(script.id, &script);
      if (results_.size() >= limit_) continue;
      auto project = projects.find(script.projectId);
      if (project == projects.end() || script.content.empty()) continue;
      searchScript(script, project->second);
    }

    // Notes only fill the room that script hits leave: with a limit of 5 and 5 script hits, they
    // are not even read.
    if (!scripts.empty() && results_.size() < limit_) {
      std::vector<std::string> scriptIds;
      for (const auto& script : scripts) scriptIds.push_back(script.id);
      for (const auto& note : take(source_.notesOfScripts(scriptIds))) {
        if (results_.size() >= limit_) break;
        if (note.isResolved) continue;
        auto script = scriptsById.find(note.scriptId);
        if (script == scriptsById.end()) continue;
        auto project = projects.find(script->second->projectId);
        if (project == projects.end()) continue;
        searchNote(note, *script->second, project->second);
      }
    }
    // A member is not moved implicitly on return. This leaves the list spent, so a Search serves
    // one run.
    return std::move(results_);
  }

 private:
  void searchScript(const SearchScript& script, const SearchProject& project) {
    // Most scripts of a library hold no hit: their kept folded text says so without decoding them.
    const auto folded = texts_.foldedText(script, [&] { return source_.loadContent(script); });
    if (!folded || folded->find(foldedQuery_) == std::string::npos) return;
    // The cache holds only folded text; the excerpt, the matched text and the block positions need
    // the document itself.
    auto content = source_.loadContent(script);
    if (!content || content->empty()) return;  // undecodable content is skipped, not a failed search
    const std::optional<SearchableText> built = buildSearchableText(std::string_view(*content));
    if (!built) return;
    const SearchableText& searchable = *built;
    // The tree is read only when there is a hit to select.
    std::optional<document::Document> document;
    bool documentRead = false;
    const auto hitsPerScript = static_cast<int>(config::SEARCH_MAX_HITS_PER_SCRIPT);
    int hits = 0;
    std::size_t from = 0;
    while (true) {
      // A position found in folded is used directly as an index into text, which relies on folding
      // mapping each code point to exactly one.
      const std::size_t position = searchable.folded.find(query_, from);
      if (position == std::u32string::npos) break;
      if (results_.size() >= limit_ || hits >= hitsPerScript) break;
      // For example, "aa" in "aaaa" is found at 0 and 2, not at 1.
      from = position + query_.size();  // hits never overlap
      ++hits;

      // The start of the match decides the block, and a line feed counts with the block before it.
      // With blocks "AB" and "CD" joined as "AB\nCD", position 2 gives block 0 and position 3
      // gives block 1.
      const std::size_t blockIndex = blockAt(searchable, position);
      const SearchBlock& block = searchable.blocks[blockIndex];
      const std::string* heading = headingAtOrBefore(searchable, blockIndex);
      SearchResult result;
      // The offset counts UTF-16 units of the joined text, so position 5 with one emoji before it
      // gives 6. It keeps the ids of several hits in one script distinct.
      result.id = "script-" + script.id + "-" +
                  std::to_string(text::utf16Length(std::u32string_view(searchable.text).substr(0, position)));
      result.type = SearchHitType::Script;
      result.scriptId = script.id;
      result.scriptTitle = script.title;
      result.projectId = project.id;
      result.projectName = project.name;
      result.title = heading != nullptr ? *heading : std::string("Script Content");
      result.excerpt = snippet(searchable.text, position, query_.size(),
                               static_cast<std::size_t>(config::SEARCH_SCRIPT_CONTEXT));
      result.matchedText = text::encode(std::u32string_view(searchable.text).substr(position, query_.size()));
      // Counts searchable blocks, while nodeIndex counts all children of the root. If the second
      // of three children is not a block, a hit in the third has matchIndex 1 and nodeIndex 2.
      result.matchIndex = static_cast<int>(blockIndex);
      result.nodeIndex = block.nodeIndex;
      if (!documentRead) {
        // Set before the attempt, so a document that fails to read is not tried again for each
        // hit; its hits are still listed, without a selection.
        documentRead = true;
        if (auto read = document::readDocument(*content)) document = std::move(read).value();
      }
      if (document) result.selection = locateHit(*document, block.nodeIndex, result.matchedText);
      results_.push_back(std::move(result));
    }
  }

  // Adds at most one result per note, for the first occurrence. The caller has already checked
  // that there is room for it.
  void searchNote(const SearchNote& note, const SearchScript& script, const SearchProject& project) {
    const std::u32string content = text::decode(note.content);
    const std::size_t position = text::foldCase(content).find(query_);
    if (position == std::u32string::npos) return;
    SearchResult result;
    result.id = "note-" + note.id;
    result.type = SearchHitType::Note;
    result.scriptId = script.id;
    result.scriptTitle = script.title;
    result.projectId = project.id;
    result.projectName = project.name;
    result.title = "Comment";
    result.excerpt = snippet(content, position, query_.size(), static_cast<std::size_t>(config::SEARCH_NOTE_CONTEXT));
    result.matchedText = text::encode(std::u32string_view(content).substr(position, query_.size()));
    result.matchIndex = 0;
    result.inlineMarkId = note.inlineMarkId;
    results_.push_back(std::move(result));
  }

  SearchSource& source_;
  FoldedTextCache& texts_;
  std::u32string query_;
  std::string foldedQuery_;  // query_ as UTF-8
  std::size_t limit_;
  std::vector<SearchResult> results_;
};

}  // namespace

std::vector<SearchResult> searchScripts(SearchSource& source, FoldedTextCache& texts, const SearchRequest& request) {
  // Length is in UTF-16 units, so a lone emoji counts as 2 while "a " counts as 1.
  if (text::utf16Length(text::trim(request.query)) < static_cast<std::size_t>(config::SEARCH_MIN_QUERY_LENGTH)) {
    return {};
  }
  std::vector<SearchResult> results;
  try {
    results = Search(source, texts, request).run(request.userId);
  } catch (const StoreFailure& failure) {
    log::error(kPrefix, "Error searching:", failure.message);
    return {};
  } catch (const std::exception& failure) {
    log::error(kPrefix, "Error searching:", failure.what());
    return {};
  }
  // Ranks are 0 for script hits and 1 for notes in the active script, then 2 and 3 for the same in
  // other scripts.
  const auto group = [&](const SearchResult& result) {
    return (result.scriptId == request.activeScriptId ? 0 : 2) + (result.type == SearchHitType::Script ? 0 : 1);
  };
  // The sort must be stable, since equal ranks keep their order of discovery only that way.
  std::stable_sort(results.begin(), results.end(),
                   [&](const SearchResult& a, const SearchResult& b) { return group(a) < group(b); });
  return results;
}

nlohmann::ordered_json toJson(const SearchResult& result) {
  nlohmann::ordered_json json{
      {"id", result.id},
      {"type", result.type == SearchHitType::Script ? "script" : "note"},
      {"scriptId", result.scriptId},
      {"scriptTitle", result.scriptTitle},
      {"projectId", result.projectId},
      {"projectName", result.projectName},
      {"title", result.title},
      {"excerpt", result.excerpt},
      {"matchedText", result.matchedText},
      {"matchIndex", result.matchIndex},
  };
  // Optional values are left out entirely when unset, not written as null.
  if (result.inlineMarkId) json["inlineMarkId"] = *result.inlineMarkId;
  if (result.nodeIndex) json["nodeIndex"] = *result.nodeIndex;
  if (result.selection) {
    json["selection"] = {{"nodeIndex", result.selection->nodeIndex},
                         {"runIndex", result.selection->runIndex},
                         {"startOffset", result.selection->startOffset},
                         {"endOffset", result.selection->endOffset}};
  }
  return json;
}

}  // namespace varlune::analysis
