// Shared set-up of the application layer's tests: a fresh database file in a temporary folder (optionally over the
// fault-injecting file layer), a hand-driven clock, a recorder of replication entries and one of events, and the
// application services over them, as the engine builds them.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/document/NodeFactory.hpp"
#include "engine/document/StoredDocument.hpp"
#include "engine/store/tests/StoreFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace varlune::app::testing {

struct RecordedEvent {
  std::string event;
  Json data;
};

class RecordingEvents final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& data) override {
    events.push_back({std::string(event), data});
  }
  std::vector<RecordedEvent> events;
};

// A stored document from (script type, text) paragraphs.
// Script paragraphs by element type; "outline:N" makes an outline paragraph of level N.
inline std::string documentOf(const std::vector<std::pair<std::string, std::string>>& paragraphs) {
  document::Document document;
  for (const auto& [type, text] : paragraphs) {
    document.blocks.push_back(type.rfind("outline:", 0) == 0 ? document::makeOutline(std::stoi(type.substr(8)), text)
                                                            : document::makeScriptParagraph(type, text));
  }
  return document::writeDocument(document);
}

class AppTest : public ::testing::Test {
 protected:
  explicit AppTest(const char* vfs = nullptr) {
    auto opened = store::Database::open(folder.path() / "varlunedb.sqlite", clock.nowMs(), vfs);
    if (!opened) throw std::runtime_error(opened.error());
    database = std::move(opened).value();
    services = std::make_unique<DataServices>(*database, changes, clock, events);
  }

  // A project and an empty script in it.
  void makeScript(const std::string& scriptId, const std::string& projectId = "project-1",
                  const std::string& userId = "user-1") {
    ASSERT_TRUE(services->store.projects.saveProject(
        {{"id", projectId}, {"name", "Pilot"}, {"isPrivate", true}, {"userId", userId}}));
    ASSERT_TRUE(services->store.scripts.saveScript({{"id", scriptId}, {"title", "Pilot"}, {"projectId", projectId}}));
  }

  std::vector<std::string> titlesOf(store::Collection collection, const std::string& scriptId,
                                    const char* field = "title") {
    std::vector<std::string> titles;
    auto found = database->find(collection, store::Filter{"scriptId", scriptId}, store::Order{"id"});
    for (const auto& record : found.value()) titles.push_back(record.value(field, std::string()));
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  store::testing::TempFolder folder;
  ManualScheduler clock;
  store::testing::RecordingChanges changes;
  RecordingEvents events;
  std::unique_ptr<store::Database> database;
  std::unique_ptr<DataServices> services;
};

}  // namespace varlune::app::testing
