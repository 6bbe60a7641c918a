// Records in wire form (snake_case fields, as the sync engine sends them) for every replicated table, and the calls
// of the three sync functions.
#pragma once

#include <set>
#include <string>

#include "cloud/tests/CloudClient.hpp"

namespace varlune::cloud::testing {

using nlohmann::json;

// Builds a valid record for each replicated table and wraps the three remote functions, so a test
// reads as push, delete and pull. The builders depend on their arguments alone, so a test can
// rebuild a record to compare it or change one field to make it invalid. Each wrapper sends the
// caller's own token, which lets a test push one account's record as another. The readers at the
// end pick rows out of a pull's body.
inline json projectRecord(const Account& owner, const std::string& id, long long modifiedAt = 1000) {
  return {{"id", id}, {"name", "Project " + id}, {"is_private", true}, {"user_id", owner.id},
          {"local_modified_at", modifiedAt}};
}

// The content is a text that happens to hold JSON, while scene_ids is a real array. The project
// must already be stored when this is pushed.
inline json scriptRecord(const std::string& id, const std::string& projectId, long long modifiedAt = 1000) {
  return {{"id", id},
          {"title", "Script " + id},
          {"project_id", projectId},
          {"content", "{\"root\":{}}"},
          {"is_compressed", false},
          {"original_size", 10},
          {"is_favorite", true},
          {"scene_ids", json::array({"scene-a", "scene-b"})},
          {"local_modified_at", modifiedAt}};
}

// A complete record of one of the tables that hang off a script.
inline json childRecord(const std::string& table, const std::string& id, const std::string& scriptId,
                        long long modifiedAt = 1000) {
  // The fields shared by all child tables. A table name that matches no branch below returns just
  // these three.
  json record = {{"id", id}, {"script_id", scriptId}, {"local_modified_at", modifiedAt}};
  if (table == "script_metadata") {
    record.update({{"title", "T"}, {"author", "A"}, {"written_by", "W"}, {"draft_date", "today"}});
  } else if (table == "scenes") {
    record.update({{"number", 1}, {"title", "INT. HOUSE - DAY"}, {"document_order", 0},
                   {"character_ids", json::array({"char-1"})}, {"color", "red"}});
  } else if (table == "outlines") {
    record.update({{"level", 2}, {"title", "## Act"}, {"document_order", 1}});
  } else if (table == "characters" || table == "locations" || table == "props") {
    record.update({{"name", "NAME " + id}, {"color", "blue"}});
  } else if (table == "notes") {
    // The two times differ (5 and 6), so a mix-up between them would show when the row is
    // compared.
    record.update({{"content", "note"}, {"color", "yellow"}, {"inline_mark_id", "comment-" + id},
                   {"created_by", "someone"}, {"created_by_name", "Someone"}, {"created_at", 5},
                   {"updated_at", 6}, {"is_resolved", false}});
  } else if (table == "script_versions") {
    record.update({{"version_number", 1}, {"title", "v1"}, {"content", "{}"}, {"created_at", 7},
                   {"created_by", "someone"}, {"is_auto_save", true}, {"word_count", 12}});
  }
  return record;
}

// The id is derived from the account, so a second push for the same owner updates the row instead
// of adding one.
inline json preferencesRecord(const Account& owner, long long modifiedAt = 1000) {
  return {{"id", "prefs-" + owner.id},
          {"user_id", owner.id},
          {"open_project_ids", json::array({"project-1"})},
          {"show_main_sidebar", true},
          {"main_sidebar_width", 13},
          {"editor_font_size", 16},
          {"ui_order", "{}"},
          {"local_modified_at", modifiedAt}};
}

// The records are passed on unchecked, so a test can also send malformed ones, even a bare number.
inline Reply upsert(CloudClient& client, const Account& caller, const std::string& table, const json& records) {
  return client.rpc("bulk_upsert_with_conflict_resolution", {{"p_table_name", table}, {"p_data", records}},
                    caller.accessToken);
}

inline Reply removeRows(CloudClient& client, const Account& caller, const std::string& table, const json& ids) {
  return client.rpc("bulk_delete", {{"p_table_name", table}, {"p_ids", ids}}, caller.accessToken);
}

// The default start lies before any row, which makes it a full pull. An empty userId means the
// caller; another account's id is sent with the caller's token. An empty "since" is sent as it is.
inline Reply pull(CloudClient& client, const Account& caller, const std::string& since = "1970-01-01T00:00:00Z",
                  const std::string& userId = {}) {
  return client.rpc("get_changes_since",
                    {{"p_user_id", userId.empty() ? caller.id : userId}, {"p_since_timestamp", since}},
                    caller.accessToken);
}

// The ids of the rows a pull answered for one table.
inline std::set<std::string> pulledIds(const Reply& reply, const std::string& table) {
  // Stays empty when the body has no such table, so a refused pull looks like one without rows
  // unless the status is checked too.
  std::set<std::string> ids;
  if (!reply.body.is_object() || !reply.body.contains(table)) return ids;
  for (const json& row : reply.body[table]) ids.insert(row["id"].get<std::string>());
  return ids;
}

// The pointer refers into the reply, so the reply must outlive it. Null means that the table or
// the row is absent.
inline const json* pulledRow(const Reply& reply, const std::string& table, const std::string& id) {
  if (!reply.body.is_object() || !reply.body.contains(table)) return nullptr;
  for (const json& row : reply.body[table]) {
    if (row["id"] == id) return &row;
  }
  return nullptr;
}

}  // namespace varlune::cloud::testing
