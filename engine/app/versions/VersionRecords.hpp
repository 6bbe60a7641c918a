// The record services of version history over the `script_versions` collection.
//
// Invariants:
//  1. A version's number is read and its record written in ONE immediate transaction: versions stored at the same
//     time, even from two connections to the database, never share a number.
//  2. Lists never read contents: a history of hundreds of versions of a long script is listed from a few fields.
//  3. Removing for thinning queues no replication entry (the cloud keeps its copies); every other write queues one.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/RecordStore.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varlune::app::versions {

using Json = nlohmann::ordered_json;

struct VersionDetails {
  std::optional<std::string> title;  // nothing: "Version {n}"
  std::optional<std::string> cursorPosition;
  std::string createdBy;
  bool isAutoSave = false;
  // Named by the writer (a snapshot given a name) or kept for them: thinning never removes it. Stored as the record's
  // isNamed only where the title would tell otherwise; a version without the field is judged by its title (see
  // isNamedVersion).
  bool isNamed = false;
  std::int64_t sceneCount = 0;
  std::int64_t characterCount = 0;
  std::int64_t wordCount = 0;
};

class VersionRecords {
 public:
  explicit VersionRecords(store::RecordStore& records) : records_(records) {}

  // Stores a new version of the content; answers its summary (every field but the content).
  Result<Json> createScriptVersion(const std::string& scriptId, const std::string& content,
                                   const VersionDetails& details);
  // Stores a new version holding a stored form as it is (a text that cannot be decoded is kept byte for byte, so
  // that nothing of it is lost when it is replaced).
  Result<Json> keepStoredForm(const std::string& scriptId, const store::EncodedContent& stored,
                              const VersionDetails& details);
  // In-place title change by the writer, which names the version: queued as an update carrying only id and title
  // (and isNamed when the title reads like one the program gives). False when there is no such version.
  Result<bool> updateVersionTitle(const std::string& id, const std::string& title);
  // Removes the version and queues its deletion. False when there is no such version.
  Result<bool> deleteVersionRecord(const std::string& id);
  // The script's versions without their contents, newest first.
  Result<std::vector<Json>> loadVersions(const std::string& scriptId);
  // One version with its content decoded; nothing when there is none. Fails when the content cannot be decoded.
  Result<std::optional<Json>> loadVersion(const std::string& id);
  // Removes versions locally only, in one transaction (thinning). Answers how many were removed.
  Result<std::size_t> removeLocally(const std::vector<std::string>& ids);

 private:
  store::RecordStore& records_;
};

}  // namespace varlune::app::versions
