// Set-up shared by the version history tests: the application services over a fresh database and a manual clock,
// a script, and documents of a chosen number of words.
#pragma once

#include "engine/app/tests/AppFixture.hpp"

#include <string>
#include <vector>

namespace varlune::app::versions::testing {

// A stored document whose one action paragraph holds `count` words.
inline std::string documentOfWords(int count, const std::string& word = "word") {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + word;
  return app::testing::documentOf({{"action", text}});
}

class VersionTest : public app::testing::AppTest {
 protected:
  explicit VersionTest(const char* vfs = nullptr) : AppTest(vfs) {
    makeScript("script-1");
    makeScript("script-2");
  }

  VersionHistory& history() { return services->versions; }
  Result<Json> save(int words, const std::string& scriptId = "script-1") {
    return services->saveRoad.saveContent(scriptId, documentOfWords(words));
  }
  // Titles of the script's versions, newest first.
  std::vector<std::string> titles(const std::string& scriptId = "script-1") {
    std::vector<std::string> out;
    const Json versions = history().list(scriptId).value();
    for (const auto& version : versions) out.push_back(version["title"].get<std::string>());
    return out;
  }
  std::string storedContent(const std::string& scriptId = "script-1") {
    return services->store.scripts.loadScriptRecord(scriptId).value()["content"].get<std::string>();
  }
};

}  // namespace varlune::app::versions::testing
