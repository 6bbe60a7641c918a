// The records' form on the wire: the cloud tables name each field in snake_case, and the local-only fields (those
// beginning with "_", syncStatus, isDeleted, remoteModifiedAt) never leave the device.
#pragma once

#include "engine/store/Collections.hpp"

#include <array>
#include <string>
#include <string_view>

namespace varlune::sync {

using store::Json;

// The replicated collections in the order a push sends them: parents before what hangs from them.
inline constexpr std::array<store::Collection, 11> kPushOrder{
    store::Collection::Projects,   store::Collection::Scripts,  store::Collection::ScriptMetadata,
    store::Collection::Scenes,     store::Collection::Outlines, store::Collection::Characters,
    store::Collection::Locations,  store::Collection::Props,    store::Collection::Notes,
    store::Collection::ScriptVersions, store::Collection::UserPreferences};

// The stage of a push in which a table's records go: a row can only be stored once what it hangs from is stored, so
// each stage starts when the one before it has been answered, and the tables of one stage go up together.
// 0: projects and preferences (they hang from the account), 1: scripts (from a project), 2: all that hangs from a
// script.
inline constexpr std::size_t kPushStages = 3;
std::size_t pushStage(store::Collection collection);

// The keys of the server's answer of changes that are not tables: its clock, the deletion log, and whether that log
// still reaches back to the time asked for.
inline constexpr const char* kServerTimeKey = "server_time";
inline constexpr const char* kDeletionsKey = "deletions";
inline constexpr const char* kDeletionsCompleteKey = "deletions_complete";

// The replicated collection of that table name; nothing for any other name (queue, state, unknown).
std::optional<store::Collection> replicatedCollection(std::string_view table);

std::string toWireName(std::string_view field);    // localModifiedAt -> local_modified_at
std::string fromWireName(std::string_view column);  // local_modified_at -> localModifiedAt

// The server's version of a record (its server_updated_at) as each side names it. A pushed record carries the
// version its edit was based on, so the server refuses to overwrite a row written since by another device.
using store::kServerVersionField;
inline constexpr const char* kServerVersionColumn = "server_updated_at";
// Beside a base: the local_modified_at of the record's earlier snapshots this device sent without hearing back; a
// stored row that is one of them is this device's own write, not another's edit. Never a column.
inline constexpr const char* kEarlierSnapshotsColumn = "prior_local_modified_at";

// A local record (or a partial snapshot) in wire form (local-only fields left out).
Json toWire(const Json& record);
// A pulled row in local form: server_updated_at kept as the local-only _serverUpdatedAt, a null column becomes an
// absent field, syncStatus "synced".
Json fromWire(const Json& row);

}  // namespace varlune::sync
