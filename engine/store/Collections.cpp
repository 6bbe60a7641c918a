/*
 * Describes the stored collections in one table, checks JSON records against it and upgrades older
 * records one version step at a time. Small builder functions make the field specs, the table is
 * put together from them on first use, and the lookups hand out references into it. A whole record
 * enters at validateRecord, which checks that the required fields are present and passes it on to
 * validateFields; a partial set of fields can go to validateFields directly. There each field is
 * matched to its spec and judged by checkField, and the first refusal ends the check.
 * convertRecord does not consult the table, so its steps have to be kept in agreement with the
 * declared fields by hand.
 */
#include "engine/store/Collections.hpp"

#include "engine/config/Configuration.hpp"
#include "engine/common/Text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace varlune::store {
namespace {

// Inclusive upper bound for timestamp fields: this value itself still passes, because checkField
// refuses only what is greater.
constexpr double kMaxTimestamp = 9999999999999.0;

// The builders leave out the limits they do not set, and checkField skips a limit that is absent.
// Text made by this overload may therefore have any length.
FieldSpec text(std::string_view name) { return {name, FieldType::String}; }
FieldSpec text(std::string_view name, std::size_t maxLength) { return {name, FieldType::String, maxLength}; }
FieldSpec flag(std::string_view name) { return {name, FieldType::Boolean}; }
FieldSpec number(std::string_view name) { return {name, FieldType::Number}; }
// Without a maximum the field is open upwards: number("originalSize", 0) refuses -1 but accepts 0,
// fractions and any larger finite number.
FieldSpec number(std::string_view name, double minimum, std::optional<double> maximum = std::nullopt) {
  return {name, FieldType::Number, std::nullopt, minimum, maximum};
}
FieldSpec integer(std::string_view name, double minimum, double maximum) {
  return {name, FieldType::Integer, std::nullopt, minimum, maximum};
}
FieldSpec timestamp(std::string_view name) { return {name, FieldType::Timestamp, std::nullopt, 0.0, kMaxTimestamp}; }
FieldSpec list(std::string_view name) { return {name, FieldType::StringList}; }
FieldSpec object(std::string_view name) { return {name, FieldType::Object}; }

// The fields every replicated collection carries, followed by its own.
std::vector<FieldSpec> replicated(std::vector<FieldSpec> own) {
  std::vector<FieldSpec> fields{
      text("id", 100),
      {"syncStatus", FieldType::String, 20, std::nullopt, std::nullopt, {"pending", "synced", "conflict", "error"}},
      timestamp("localModifiedAt"),
      timestamp("remoteModifiedAt"),
      flag("isDeleted"),
      // Local only: it goes up as the base of an edit, never as a field.
      text(kServerVersionField, 64),
  };
  // The shared fields come first and CollectionSchema::field returns the first match, so an own
  // field that repeats a shared name would never be consulted. Own lists must not redeclare names
  // such as syncStatus.
  fields.insert(fields.end(), own.begin(), own.end());
  return fields;
}

// Shared by scripts and script_versions, so that both accept the same content fields; a change
// here alters the validation of both.
std::vector<FieldSpec> encodedContent() {
  return {text("content"), flag("isCompressed"), number("originalSize", 0), number("compressedSize", 0),
          text("cursorPosition")};
}

std::vector<FieldSpec> concat(std::vector<FieldSpec> a, const std::vector<FieldSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Characters, locations and props have the same shape. A field that just one of them needs belongs
// in that collection's own entry, not here.
std::vector<FieldSpec> namedEntity() {
  return replicated({text("name"), text("description"), text("color"), text("scriptId", 100)});
}

// The position of an entry matters: schemaOf uses the enumerator's value as the index, so the
// entries must follow the order of Collection. A required field must also be among the declared
// fields, or no record could pass: without it the presence check fails, with it validateFields
// refuses an undeclared name.
const std::vector<CollectionSchema>& schemas() {
  // A function-local static is built once, on first use, even when several threads arrive
  // together. It is const and lives until the program ends, so references, pointers and spans into
  // it stay valid for callers.
  static const std::vector<CollectionSchema> all{
      {Collection::Projects, "projects", 2,
       replicated({text("name"), flag("isPrivate"), text("userId", 100), timestamp("deletedAt"), list("scriptIds")}),
       {"id", "name", "isPrivate", "userId", "syncStatus", "localModifiedAt"},
       {"userId", "isPrivate", "syncStatus", "localModifiedAt"}},
      {Collection::Scripts, "scripts", 5,
       replicated(concat({text("title"), text("projectId", 100), timestamp("deletedAt"), flag("isFavorite"),
                          list("sceneIds"), list("characterIds"), list("locationIds"), list("propIds")},
                         encodedContent())),
       {"id", "title", "projectId", "syncStatus", "localModifiedAt"},
       {"projectId", "syncStatus", "localModifiedAt"}},
      {Collection::ScriptVersions, "script_versions", 1,
       replicated(concat({text("scriptId", 100), integer("versionNumber", 1, 999999999), text("title"),
                          timestamp("createdAt"), text("createdBy", 100), flag("isAutoSave"), flag("isNamed"),
                          number("sceneCount", 0), number("characterCount", 0), number("wordCount", 0)},
                         encodedContent())),
       {"id", "scriptId", "versionNumber", "title", "content", "createdAt", "createdBy", "isAutoSave", "syncStatus",
        "localModifiedAt"},
       {"scriptId", "createdAt", "versionNumber", "syncStatus", "localModifiedAt"}},
      {Collection::ScriptMetadata, "script_metadata", 1,
       replicated({text("scriptId", 100), text("title"), text("author"), text("writtenBy"), text("basedOn"),
                   text("contactInfo"), text("draftDate"), text("copyright")}),
       {"id", "scriptId", "title", "author", "writtenBy", "syncStatus", "localModifiedAt"},
       {"scriptId", "syncStatus", "localModifiedAt"}},
      {Collection::Scenes, "scenes", 4,
       replicated({number("number"), text("title"), text("excerpt"), list("characterIds"), text("color"),
                   integer("documentOrder", 0, 99999999), text("scriptId", 100)}),
       {"id", "number", "title", "documentOrder", "scriptId", "syncStatus", "localModifiedAt"},
       {"scriptId", "documentOrder", "syncStatus", "localModifiedAt"}},
      {Collection::Outlines, "outlines", 1,
       replicated({number("level", 1, 3), text("title"), integer("documentOrder", 0, 99999999), text("color"),
                   text("scriptId", 100)}),
       {"id", "level", "title", "documentOrder", "scriptId", "syncStatus", "localModifiedAt"},
       {"scriptId", "documentOrder", "syncStatus", "localModifiedAt"}},
      {Collection::Characters, "characters", 1, namedEntity(),
       {"id", "name", "scriptId", "syncStatus", "localModifiedAt"},
       {"scriptId", "syncStatus", "localModifiedAt"}},
      {Collection::Locations, "locations", 1, namedEntity(),
       {"id", "name", "scriptId", "syncStatus", "localModifiedAt"},
       {"scriptId", "syncStatus", "localModifiedAt"}},
      {Collection::Props, "props", 1, namedEntity(),
       {"id", "name", "scriptId", "syncStatus", "localModifiedAt"},
       {"scriptId", "syncStatus", "localModifiedAt"}},
      {Collection::Notes, "notes", 3,
       replicated({text("scriptId", 100), text("sceneId", 100), text("content"), text("color", 20),
                   text("inlineMarkId", 100), text("createdBy", 100), text("createdByName"),
                   text("createdByAvatar"), timestamp("createdAt"), timestamp("updatedAt"), flag("isResolved")}),
       {"id", "scriptId", "content", "color", "inlineMarkId", "createdBy", "createdByName", "createdAt", "updatedAt",
        "syncStatus", "localModifiedAt"},
       {"scriptId", "inlineMarkId", "syncStatus", "localModifiedAt"}},
      {Collection::UserPreferences, "user_preferences", 13,
       replicated({text("userId", 100), list("openProjectIds"), list("openScriptIds"), list("openSceneIds"),
                   list("openCharacterIds"), list("openLocationIds"), list("openPropIds"),
                   flag("privateSectionOpen"), flag("publicSectionOpen"), flag("showMainSidebar"),
                   flag("showSceneSidebar"), number("mainSidebarWidth", 0, 100), number("sceneSidebarWidth", 0, 100),
                   text("activeScriptId"), flag("focusModeEnabled"), flag("paginationEnabled"),
                   flag("commentingModeEnabled"), flag("showSceneNotes"), flag("showOutlinesInSidebar"),
                   flag("scrollSyncEnabled"), flag("outlineVisible"), flag("lockScriptToolbar"),
                   number("editorFontSize", 8, 32), text("keyboardShortcuts"), text("uiOrder")}),
       {"id", "userId", "syncStatus", "localModifiedAt"},
       {"userId", "syncStatus", "localModifiedAt"}},
      {Collection::SyncQueue, "sync_queue", 1,
       {text("id", 100), text("collectionName"), text("documentId"),
        {"operation", FieldType::String, std::nullopt, std::nullopt, std::nullopt, {"create", "update", "delete"}},
        object("data"), integer("retryCount", 0, 10), number("lastAttempt"), text("error"), timestamp("createdAt"),
        text("accountId", 100), flag("parked"), text("baseVersion", 64), text("ownerId", 100)},
       {"id", "collectionName", "documentId", "operation", "retryCount", "createdAt"},
       {"createdAt", "retryCount"}},
      {Collection::SyncState, "sync_state", 0,
       {text("id", 100), text("lastSyncAt"), text("lastSyncUserId", 100)},
       {"id"},
       {}},
  };
  return all;
}

const char* typeName(FieldType type) {
  switch (type) {
    case FieldType::String: return "a string";
    case FieldType::Boolean: return "a boolean";
    case FieldType::Number: return "a number";
    case FieldType::Integer:
    case FieldType::Timestamp: return "a whole number";
    case FieldType::StringList: return "a list of strings";
    case FieldType::Object: return "an object";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // warn about unhandled enumerators can point to this place when a type is added.
  return "a value";
}

// Prints the limits in refusal messages. A whole value loses its decimals, so 32.0 gives "32",
// while 0.5 gives "0.500000" from std::to_string. The 1e15 bound keeps the cast within the range
// of long long.
std::string fmtNumber(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  return std::to_string(value);
}

// Judges a single value by its spec. A JSON null fails every type test here, so a field without a
// value has to be left out of the record instead of being set to null.
Status checkField(const CollectionSchema& schema, const FieldSpec& spec, const Json& value) {
  const auto refuse = [&](const std::string& what) {
    return Status::failure(std::string(schema.name) + ": field '" + std::string(spec.name) + "' " + what);
  };
  switch (spec.type) {
    case FieldType::String: {
      if (!value.is_string()) return refuse("must be a string");
      const auto& text = value.get_ref<const std::string&>();
      // The limit counts code points, not bytes: a 100-character text of two-byte letters has 200
      // bytes and still fits a limit of 100. The name before :: finds the namespace although the
      // local variable is also called text, since that lookup ignores variables and functions.
      if (spec.maxLength && text::codePointCount(text) > *spec.maxLength) {
        return refuse("is longer than " + std::to_string(*spec.maxLength) + " characters");
      }
      // An empty allowed list means no restriction. Where there is one, the match is exact, so for
      // syncStatus "Synced" and an empty string are both refused.
      if (!spec.allowed.empty() &&
          std::find(spec.allowed.begin(), spec.allowed.end(), std::string_view(text)) == spec.allowed.end()) {
        return refuse("has a value that is not allowed: '" + text + "'");
      }
      return ok();
    }
    case FieldType::Boolean:
      return value.is_boolean() ? ok() : refuse("must be a boolean");
    case FieldType::Number:
    case FieldType::Integer:
    case FieldType::Timestamp: {
      if (!value.is_number()) return refuse(std::string("must be ") + typeName(spec.type));
      const double number = value.get<double>();
      // Must come before the range test: comparisons with NaN are false, so a NaN in a plain
      // number field would otherwise pass both limits.
      if (!std::isfinite(number)) return refuse("must be a finite number");
      // Whole is judged by value, not by JSON type: 3.0 passes as an integer and 3.5 does not.
      if (spec.type != FieldType::Number && number != std::floor(number)) return refuse("must be a whole number");
      if ((spec.minimum && number < *spec.minimum) || (spec.maximum && number > *spec.maximum)) {
        // Names the limits that exist: editorFontSize, with 8 and 32, gives "must be at least 8
        // and at most 32", and a field with only a minimum of 0 gives "must be at least 0".
        std::string range = spec.minimum ? "at least " + fmtNumber(*spec.minimum) : "";
        if (spec.maximum) range += (range.empty() ? "at most " : " and at most ") + fmtNumber(*spec.maximum);
        return refuse("must be " + range);
      }
      return ok();
    }
    case FieldType::StringList: {
      if (!value.is_array()) return refuse("must be a list of strings");
      for (const auto& item : value) {
        if (!item.is_string()) return refuse("must be a list of strings");
      }
      return ok();
    }
    case FieldType::Object:
      return value.is_object() ? ok() : refuse("must be an object");
  }
  return ok();
}

}  // namespace

// Returns null for an undeclared name, which validateFields turns into a refusal. The match is
// case-sensitive.
const FieldSpec* CollectionSchema::field(std::string_view fieldName) const {
  for (const auto& spec : fields) {
    if (spec.name == fieldName) return &spec;
  }
  return nullptr;
}

std::span<const CollectionSchema> allCollections() { return schemas(); }

// Indexes without a bounds check and without comparing the entry's own collection value, so an
// entry out of order would silently give another collection's schema.
const CollectionSchema& schemaOf(Collection collection) { return schemas()[static_cast<std::size_t>(collection)]; }

std::string_view nameOf(Collection collection) { return schemaOf(collection).name; }

// Names the field that links a record to its owner. Collections without a case here fall to
// scriptId, so a new one that hangs on something else needs its own case.
std::string_view ownerFieldOf(Collection collection) {
  switch (collection) {
    case Collection::Projects:
    case Collection::UserPreferences:
      return "userId";
    case Collection::Scripts:
      return "projectId";
    default:
      return "scriptId";
  }
}

std::optional<Collection> collectionNamed(std::string_view name) {
  for (const auto& schema : schemas()) {
    if (schema.name == name) return schema.collection;
  }
  return std::nullopt;
}

// For whole records. Presence is tested first, so a record that lacks a field and also has a bad
// value is reported for the missing one.
Status validateRecord(const CollectionSchema& schema, const Json& record) {
  if (!record.is_object()) return Status::failure(std::string(schema.name) + ": a record must be an object");
  for (const auto& required : schema.required) {
    if (!record.contains(required)) {
      return Status::failure(std::string(schema.name) + ": field '" + std::string(required) + "' is required");
    }
  }
  return validateFields(schema, record);
}

// Absent fields are no error here, which lets a partial set of changes be checked; an empty object
// passes.
Status validateFields(const CollectionSchema& schema, const Json& fields) {
  if (!fields.is_object()) return Status::failure(std::string(schema.name) + ": fields must be an object");
  for (const auto& [name, value] : fields.items()) {
    const FieldSpec* spec = schema.field(name);
    if (spec == nullptr) return Status::failure(std::string(schema.name) + ": field '" + name + "' is not declared");
    Status checked = checkField(schema, *spec, value);
    if (!checked) return checked;
  }
  return ok();
}

// Makes the single step to toVersion, not all steps up to it. An old record must go through the
// versions in ascending order: a note taken straight to 3 would keep the fields that step 2
// removes. The record must be an object, since writing a key into an array or a string throws.
std::optional<Json> convertRecord(Collection collection, int toVersion, Json record, std::int64_t nowMs) {
  if (toVersion == 1) {
    // Queue items carry neither field: they pass the first step unchanged so that no queued change is lost.
    if (collection == Collection::SyncQueue) return record;
    // Values already present are kept; only the gaps are filled. Both fields are required by the
    // replicated collections, and "pending" is one of the allowed states.
    if (!record.contains("syncStatus")) record["syncStatus"] = "pending";
    if (!record.contains("localModifiedAt")) record["localModifiedAt"] = nowMs;
    return record;
  }
  switch (collection) {
    case Collection::Scenes:
      if (toVersion == 3) {
        const auto number = record.find("number");
        // Scenes take their order from their number: 7 gives 7, while a missing number or the text
        // "7" gives 0. The right side is evaluated and copied before the key is inserted, so the
        // iterator is not used after the insertion.
        record["documentOrder"] = number != record.end() && number->is_number() ? *number : Json(0);
      }
      return record;
    case Collection::Notes:
      if (toVersion == 2) {
        // A note without an inlineMarkId has no converted form, so the caller gets an empty result
        // instead of a record and must handle that case.
        if (!record.contains("inlineMarkId")) return std::nullopt;
        // Neither name is declared for notes, so validateFields would refuse a record that kept
        // them. Erasing an absent key does nothing.
        record.erase("type");
        record.erase("targetNodeKey");
      }
      return record;
    case Collection::UserPreferences:
      // Each step sets its defaults unconditionally, replacing a value already there, so running a
      // step again would reset what the user chose since. Versions without a case leave the record
      // as it is.
      switch (toVersion) {
        case 2: record["showMainSidebar"] = true, record["showSceneSidebar"] = true; break;
        case 3: record["mainSidebarWidth"] = 13, record["sceneSidebarWidth"] = 20; break;
        case 4: record["focusModeEnabled"] = false; break;
        case 5: record["paginationEnabled"] = false; break;
        case 6: record["showSceneNotes"] = true; break;
        case 7: record["scrollSyncEnabled"] = true; break;
        case 8: record["outlineVisible"] = true; break;
        case 9: record["showOutlinesInSidebar"] = true; break;
        case 10: record["editorFontSize"] = config::DEFAULT_FONT_SIZE; break;
        case 11: record["lockScriptToolbar"] = true; break;
        default: break;
      }
      return record;
    default:
      return record;
  }
}

}  // namespace varlune::store
