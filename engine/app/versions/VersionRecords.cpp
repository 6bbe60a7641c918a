/*
 * Writes and reads version records: the text is encoded on its way in and decoded on its way out.
 * A new version is compressed where that pays, then numbered, built and inserted within a single
 * write, together with its replication entry. The number comes from the highest one stored, so it
 * has to be read inside that same write. Renames and deletions go through the record store, while
 * thinning removes records directly. Errors thrown inside a write come out as its failed status,
 * which the methods hand back as failed results.
 */
#include "engine/app/versions/VersionRecords.hpp"

#include "engine/app/StoreWrite.hpp"
#include "engine/app/versions/VersionThinning.hpp"
#include "engine/app/versions/VersionTitles.hpp"
#include "engine/common/Log.hpp"
#include "engine/store/ContentEncoding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace varlune::app::versions {
namespace {

using store::ChangeOperation;
using store::Collection;

constexpr const char* kPrefix = "[DB Service]";

// Every field of a version but its content, for lists.
const std::vector<std::string_view> kSummaryFields{
    "id",        "scriptId",  "versionNumber", "title",        "cursorPosition", "createdAt",
    "createdBy", "isAutoSave", "isNamed", "isCompressed", "originalSize", "compressedSize", "sceneCount",
    "characterCount", "wordCount", "syncStatus", "localModifiedAt", "remoteModifiedAt"};

// The mark is written only where the title would mislead: a version the writer named with a title the program also
// gives ("Autosave", "Version 3"). Everywhere else the title tells the same, and a record without the field is
// read by its title, so records (and backup files and cloud rows) stay as earlier builds wrote and read them.
void markNamed(Json& record, bool named) {
  // Both title and versionNumber must already be in the record: "Version 3" is a generated title
  // for version 3 but a writer's name for version 4.
  const bool titleSaysNamed = !isGeneratedTitle(record.value("title", std::string()),
                                                record.value("versionNumber", std::int64_t{0}));
  // The mark goes both ways. A named "Autosave" gets true, and an unnamed version with a title
  // outside the generated ones gets false, since its title alone would protect it from thinning.
  if (named != titleSaysNamed) {
    record["isNamed"] = named;
  } else {
    // A rename can leave a mark that the former title needed; once the new title tells the same,
    // it is dropped.
    record.erase("isNamed");
  }
}

Json withoutContent(Json record) {
  record.erase("content");
  return record;
}

}  // namespace

Result<Json> VersionRecords::createScriptVersion(const std::string& scriptId, const std::string& content,
                                                 const VersionDetails& details) {
  // Callers pass plain text; the encoded result says whether it was compressed, and that flag is
  // stored beside it for loadVersion.
  return keepStoredForm(scriptId, store::compressIfBeneficial(content), details);
}

Result<Json> VersionRecords::keepStoredForm(const std::string& scriptId, const store::EncodedContent& encoded,
                                            const VersionDetails& details) {
  const std::int64_t now = records_.nowMs();
  store::Database& database = records_.database();
  Json record;
  // The number and the record are built anew inside the lambda, so an attempt that is run again
  // counts the versions stored in the meantime.
  const Status written = writeWithRetries(database, [&](store::Writer& writer) {
    // Sorted by number downwards, so the front row holds the highest. With 1, 2 and 5 stored the
    // next is 6: gaps are not filled.
    auto newest = database.findFields(Collection::ScriptVersions, {"versionNumber"},
                                      store::Filter{"scriptId", scriptId}, store::Order{"versionNumber", true});
    std::int64_t number = 1;
    if (!newest) {
      log::error(kPrefix, "Error getting next version number:", newest.error());
      throw std::runtime_error(newest.error());  // the number cannot be known; store nothing rather than a twin
    }
    if (!newest.value().empty()) number = newest.value().front().value("versionNumber", std::int64_t{0}) + 1;
    // The id joins script, number and time. When the newest version is deleted its number is given
    // out again, and the time then tells the two ids apart.
    record = Json{{"id", fmt::format("version-{}-{}-{}", scriptId, number, now)},
                  {"scriptId", scriptId},
                  {"versionNumber", number},
                  {"title", details.title.value_or(defaultVersionTitle(number))},
                  {"content", encoded.stored},
                  {"createdAt", now},
                  {"createdBy", details.createdBy},
                  {"isAutoSave", details.isAutoSave},
                  {"isCompressed", encoded.isCompressed},
                  {"originalSize", encoded.stats.originalSize},
                  {"compressedSize", encoded.stored.size()},
                  {"sceneCount", details.sceneCount},
                  {"characterCount", details.characterCount},
                  {"wordCount", details.wordCount},
                  {"syncStatus", "pending"},
                  {"localModifiedAt", now}};
    // Without a caret the field is left out altogether rather than stored as null.
    if (details.cursorPosition) record["cursorPosition"] = *details.cursorPosition;
    // Comes after the record is built, because the mark is worked out from the title and number in
    // it.
    markNamed(record, details.isNamed);
    if (!writer.insert(Collection::ScriptVersions, record)) throw std::runtime_error("the version id is taken");
    // Queued through the same writer as the insert, so the version and its replication entry are
    // stored together or not at all.
    records_.record(writer, Collection::ScriptVersions, record["id"].get<std::string>(), ChangeOperation::Create,
                    record);
  });
  if (!written) {
    log::error(kPrefix, "Error creating script version:", written.error());
    return Result<Json>::failure(written.error());
  }
  records_.committed();
  log::info(kPrefix, fmt::format("Created script version {} for script {}", record["versionNumber"].get<std::int64_t>(),
                                 scriptId));
  // The log line above still reads the record, so it is moved from only here.
  return withoutContent(std::move(record));
}

// Whatever the new title is, the version counts as named afterwards. Renaming version 3 to
// "Autosave" sets isNamed to true; renaming it again to "Final draft" removes the mark, as that
// title speaks for itself.
Result<bool> VersionRecords::updateVersionTitle(const std::string& id, const std::string& title) {
  auto updated = records_.updateInPlace(
      Collection::ScriptVersions, id,
      [&](Json& record, std::int64_t) {
        record["title"] = title;
        markNamed(record, true);  // the writer chose this name
      },
      [](const Json& record) {
        Json change{{"id", record["id"]}, {"title", record["title"]}};
        // After markNamed with true the field is either true or absent, so the queued change never
        // carries false.
        if (record.contains("isNamed")) change["isNamed"] = record["isNamed"];
        return change;
      });
  if (!updated) {
    log::error(kPrefix, "Error updating version title:", updated.error());
    return Result<bool>::failure(updated.error());
  }
  // An empty optional means that no record had this id, which is answered as false and not as a
  // failure.
  return updated.value().has_value();
}

Result<bool> VersionRecords::deleteVersionRecord(const std::string& id) {
  // Goes through removeRecord, unlike removeLocally, so that the deletion is queued for
  // replication too.
  auto removed = records_.removeRecord(Collection::ScriptVersions, id);
  if (!removed) {
    log::error(kPrefix, "Error deleting script version:", removed.error());
    return Result<bool>::failure(removed.error());
  }
  return removed.value();
}

Result<std::vector<Json>> VersionRecords::loadVersions(const std::string& scriptId) {
  auto found = records_.database().findFields(Collection::ScriptVersions, kSummaryFields,
                                              store::Filter{"scriptId", scriptId}, store::Order{"createdAt", true});
  if (!found) {
    log::error(kPrefix, "Error loading versions for script:", found.error());
    return found;
  }
  // Versions made in the same millisecond (a backup and its restore, a close and a snapshot) by number.
  const auto key = [](const Json& version) {
    // A record lacking either field counts as 0 there and sorts towards the end.
    return std::pair{version.value("createdAt", std::int64_t{0}), version.value("versionNumber", std::int64_t{0})};
  };
  // The query orders by time alone. Of two versions made at 1000 with numbers 4 and 5, the greater
  // pair (1000, 5) comes first.
  std::stable_sort(found.value().begin(), found.value().end(),
                   [&](const Json& a, const Json& b) { return key(a) > key(b); });
  return found;
}

Result<std::optional<Json>> VersionRecords::loadVersion(const std::string& id) {
  auto found = records_.database().get(Collection::ScriptVersions, id);
  if (!found) {
    log::error(kPrefix, "Error loading script version:", found.error());
    return Result<std::optional<Json>>::failure(found.error());
  }
  // No such version is a success holding nothing; callers must tell it apart from a failure.
  if (!found.value()) return std::optional<Json>();
  Json version = std::move(*found.value());
  // A record without the flag is taken as plain text and handed out as stored.
  if (version.value("isCompressed", false)) {
    auto decoded = store::decompressContent(version.value("content", std::string()));
    if (!decoded) {
      const std::string cause = "the content of version " + id + " cannot be decoded";
      log::error(kPrefix, "Error loading script version:", cause);
      return Result<std::optional<Json>>::failure(cause);
    }
    version["content"] = std::move(decoded->text);
    // The flag is cleared along with the decoding, so that a reader of this copy does not decode
    // the text a second time. The stored record is untouched.
    version["isCompressed"] = false;
  }
  return std::optional<Json>(std::move(version));
}

Result<std::size_t> VersionRecords::removeLocally(const std::vector<std::string>& ids) {
  std::size_t removed = 0;
  const std::int64_t now = records_.nowMs();
  const Status written = writeWithRetries(records_.database(), [&](store::Writer& writer) {
    // Reset on each attempt; otherwise a repeated write would add its count to that of the attempt
    // before it.
    removed = 0;
    // An id that is no longer stored adds 0 and does not stop the others.
    for (const auto& id : ids) removed += writer.remove(Collection::ScriptVersions, id, now) ? 1 : 0;
  });
  if (!written) return Result<std::size_t>::failure(written.error());
  return removed;
}

}  // namespace varlune::app::versions
