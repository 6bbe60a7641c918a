/*
 * Translates records between the engine's camelCase fields and the backend's snake_case columns,
 * and says which tables replicate and in which stage they are pushed. Outgoing records lose their
 * local bookkeeping fields; incoming rows lose their nulls and are marked as synced.
 */
#include "engine/sync/WireNames.hpp"

#include <algorithm>
#include <cctype>

namespace varlune::sync {
namespace {

bool isLocalOnly(std::string_view field) {
  return field.starts_with('_') || field == "syncStatus" || field == "isDeleted" || field == "remoteModifiedAt";
}

}  // namespace

std::optional<store::Collection> replicatedCollection(std::string_view table) {
  // Only collections in the push order match; another table name gives nothing, even if it exists
  // locally.
  for (const store::Collection collection : kPushOrder) {
    if (store::nameOf(collection) == table) return collection;
  }
  return std::nullopt;
}

std::size_t pushStage(store::Collection collection) {
  switch (collection) {
    case store::Collection::Projects:
    case store::Collection::UserPreferences: return 0;
    case store::Collection::Scripts: return 1;
    // A collection not named above, including one added later, lands in the last stage.
    default: return 2;
  }
}

std::string toWireName(std::string_view field) {
  std::string wire;
  wire.reserve(field.size() + 4);
  for (const char c : field) {
    // Each capital gets its own underscore: "createdAt" becomes "created_at", and "userID" becomes
    // "user_i_d", which fromWireName turns back into "userID".
    if (std::isupper(static_cast<unsigned char>(c))) {
      wire += '_';
      wire += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      wire += c;
    }
  }
  return wire;
}

std::string fromWireName(std::string_view column) {
  std::string name;
  name.reserve(column.size());
  for (std::size_t i = 0; i < column.size(); ++i) {
    // An underscore goes only when a lowercase letter follows, so "user_id" becomes "userId" while
    // "page_2" stays as it is.
    if (column[i] == '_' && i + 1 < column.size() && std::islower(static_cast<unsigned char>(column[i + 1]))) {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(column[++i])));
    } else {
      name += column[i];
    }
  }
  return name;
}

Json toWire(const Json& record) {
  Json wire = Json::object();
  for (const auto& [field, value] : record.items()) {
    if (!isLocalOnly(field)) wire[toWireName(field)] = value;
  }
  return wire;
}

Json fromWire(const Json& row) {
  Json record = Json::object();
  for (const auto& [column, value] : row.items()) {
    // A null column becomes a missing field, so contains() is false for it.
    if (value.is_null()) continue;
    if (column == kServerVersionColumn) {
      record[std::string(kServerVersionField)] = value;
      continue;
    }
    record[fromWireName(column)] = value;
  }
  // Set after the loop, so it wins over a column that maps to the same field.
  record["syncStatus"] = "synced";
  return record;
}

}  // namespace varlune::sync
