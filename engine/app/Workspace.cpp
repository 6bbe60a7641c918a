/*
 * Puts start-up records in place without replacing what is already there: an id kept under a fixed
 * key, and a project with one script built from the bundled Fountain screenplay. Parsing, id
 * generation and content preparation run before the write transaction, which then repeats the
 * check for existing projects, stores the records and queues their changes. Failures come back as
 * results, and the sample's are logged too.
 */
#include "engine/app/Workspace.hpp"

#include "engine/app/SampleScreenplay.hpp"
#include "engine/app/StoreWrite.hpp"
#include "engine/common/Log.hpp"
#include "engine/interchange/Interchange.hpp"
#include "engine/common/Identifier.hpp"
#include "engine/store/ScriptRecords.hpp"

#include <algorithm>
#include <stdexcept>

namespace varlune::app {
namespace {

using store::ChangeOperation;
using store::Collection;

constexpr const char* kPrefix = "[FirstTimeSetup]";

}  // namespace

Result<std::string> Workspace::anonymousUserId() {
  // The random id is just a candidate, generated on every call and dropped when the key already
  // holds a value.
  return store_.database.valueOrInsert(store::KeyValueStore::kAnonymousUserIdKey, varlune::generateRandomId("user"));
}

Result<Json> Workspace::ensureSampleProject(const std::string& userId) {
  const Json none{{"created", false}, {"projectId", nullptr}, {"scriptId", nullptr}};
  // Cheap answer for the usual case, a returning writer; the check that counts is repeated inside the transaction.
  if (!store_.projects.loadProjects(userId).empty()) {
    log::info(kPrefix, "Returning user, skipping sample project creation");
    return none;
  }
  const interchange::ImportOutcome sample =
      interchange::importScript(interchange::ImportKind::FountainLines, sampleScreenplayFountain());
  if (!sample.success) {
    log::error(kPrefix, "Error creating sample project:", sample.error);
    return Result<Json>::failure(sample.error);
  }
  const std::string projectId = varlune::generateRandomId("project");
  const std::string scriptId = varlune::generateRandomId("script");
  auto prepared = saveRoad_.prepare(scriptId, sample.content);
  if (!prepared) {
    log::error(kPrefix, "Error creating sample project:", prepared.error());
    return Result<Json>::failure(prepared.error());
  }

  const bool anonymous = store_.values.isAnonymousUserId(userId);
  bool created = false;
  std::vector<QueuedChange> changes;
  const std::int64_t now = store_.records.nowMs();
  const Status written = writeWithRetries(store_.database, [&](store::Writer& writer) {
    // This body runs again when the database is busy, up to four times, so what an earlier attempt
    // left behind is reset; otherwise a second run would queue the project twice.
    changes.clear();
    created = false;
    // For the anonymous user the search has no owner filter: a project of any owner outside the
    // trash prevents the sample.
    auto projects = anonymous ? store_.database.find(Collection::Projects)
                              : store_.database.find(Collection::Projects, store::Filter{"userId", userId});
    // The body returns nothing, so a failed read leaves by exception instead of passing for an
    // empty list.
    if (!projects) throw std::runtime_error(projects.error());
    if (std::any_of(projects->begin(), projects->end(), [](const Json& p) { return !store::isTrashed(p); })) return;

    const Json project{{"id", projectId}, {"name", kSampleProjectName}, {"isPrivate", true}, {"userId", userId},
                       {"syncStatus", "pending"}, {"localModifiedAt", now}};
    writer.put(Collection::Projects, project);
    changes.push_back({Collection::Projects, projectId, ChangeOperation::Create, project});
    const Json script{{"id", scriptId}, {"title", kSampleScriptTitle}, {"projectId", projectId}};
    saveRoad_.apply(writer, prepared.value(), script, now, changes);
    // The script's id is new, so its entry must say Create before the changes are queued; entries
    // of other records keep their operation.
    for (auto& change : changes) {
      if (change.collection == Collection::Scripts && change.id == scriptId) change.operation = ChangeOperation::Create;
    }
    saveRoad_.queue(writer, changes);
    created = true;
  });
  if (!written) {
    log::error(kPrefix, "Error creating sample project:", written.error());
    return Result<Json>::failure(written.error());
  }
  // The write also succeeds when the body returned early, so this flag tells a skipped sample from
  // a stored one.
  if (!created) {
    log::info(kPrefix, "Returning user, skipping sample project creation");
    return none;
  }
  saveRoad_.committed();
  log::info(kPrefix, "Created sample project: " + projectId);
  log::info(kPrefix, "Created sample script: " + scriptId);
  log::info(kPrefix, "Sample project setup complete");
  return Json{{"created", true}, {"projectId", projectId}, {"scriptId", scriptId}};
}

}  // namespace varlune::app
