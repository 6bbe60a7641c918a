// The thirteen collections of the local database and their schemas: field types and bounds, required fields,
// indexed fields and the schema version. Every write is checked against its collection's schema and a record that
// breaks it is refused whole.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace varlune::store {

using Json = nlohmann::ordered_json;

enum class Collection {
  Projects,
  Scripts,
  ScriptVersions,
  ScriptMetadata,
  Scenes,
  Outlines,
  Characters,
  Locations,
  Props,
  Notes,
  UserPreferences,
  SyncQueue,
  SyncState,
};

inline constexpr std::size_t kCollectionCount = 13;

enum class FieldType {
  String,
  Boolean,
  Number,     // a double
  Integer,    // a whole number
  Timestamp,  // a whole number of milliseconds, 0 to 9999999999999
  StringList,
  Object,
};

struct FieldSpec {
  std::string_view name;
  FieldType type;
  std::optional<std::size_t> maxLength = std::nullopt;  // characters, for strings
  std::optional<double> minimum = std::nullopt;
  std::optional<double> maximum = std::nullopt;
  std::vector<std::string_view> allowed = {};  // allowed values of a string, when listed
};

// The local-only field in which a replicated record keeps the server's version of it (its server_updated_at) as
// this device last received it: the base its next edit is built on.
inline constexpr std::string_view kServerVersionField = "_serverUpdatedAt";

struct CollectionSchema {
  Collection collection;
  std::string_view name;
  int version;
  std::vector<FieldSpec> fields;
  std::vector<std::string_view> required;
  std::vector<std::string_view> indexed;

  const FieldSpec* field(std::string_view fieldName) const;
};

// Every collection, in declaration order of the enum.
std::span<const CollectionSchema> allCollections();
const CollectionSchema& schemaOf(Collection collection);
std::string_view nameOf(Collection collection);
// The field that ties a record to what owns it: its account (projects, preferences), its project (scripts) or its
// script (every other record).
std::string_view ownerFieldOf(Collection collection);
// The collection with that name; nothing for a name that is not a collection.
std::optional<Collection> collectionNamed(std::string_view name);

// Checks a whole record against its schema. The error names the collection, the field and what is wrong.
Status validateRecord(const CollectionSchema& schema, const Json& record);
// Checks some fields of a record (an object of field names and values), each against its declaration.
Status validateFields(const CollectionSchema& schema, const Json& fields);

// The conversion step that brings a record from version toVersion - 1 to toVersion; nothing when the step drops it.
std::optional<Json> convertRecord(Collection collection, int toVersion, Json record, std::int64_t nowMs);

}  // namespace varlune::store
