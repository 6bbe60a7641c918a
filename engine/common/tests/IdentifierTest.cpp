/*
 * Pins name-based identifiers to exact values, so a change in how they are derived shows up as a
 * failure, and checks random ones by pattern and by collecting them in a set.
 */
#include "engine/common/Identifier.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace varlune {
namespace {

// Reference values from an independent implementation (Python's uuid.uuid5 in the DNS namespace).
TEST(IdentifierTest, NameBasedIdsMatchTheStandardUuid) {
  EXPECT_EQ(nameBasedUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8", "www.example.com"),
            "2ed6657d-e927-568b-95e1-2665a8aea6a2");
  struct Case {
    const char* prefix;
    const char* name;
    const char* scope;
    const char* expected;
  };
  // The first two rows differ only in surrounding white space and expect the same identifier.
  const Case cases[] = {
      {"scene", "INT. HOUSE - DAY", "script-1b9d6bcd-bbf", "scene-2da21c18-9f7"},
      {"scene", "  INT. HOUSE - DAY\n", "script-1b9d6bcd-bbf", "scene-2da21c18-9f7"},  // trimmed
      {"char", "MARGUERITE", "", "char-20b2c5be-7b0"},                                // no scope
      {"loc", "\u00a0Café\u3000", "script-x", "loc-d4942ae8-5ec"},                    // Unicode white space, UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(generateId(c.prefix, c.name, c.scope, false), c.expected) << c.name;
  // The same prefix and name under another scope must give a different identifier.
  EXPECT_NE(generateId("scene", "INT. HOUSE - DAY", "script-other", false), "scene-2da21c18-9f7");
}

TEST(IdentifierTest, RandomIdsAreVersionFourAndDistinct) {
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, the variant
  // bits of a standard UUID.
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  const std::regex shortId("^project-[0-9a-f]{8}-[0-9a-f]{3}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(std::regex_match(randomUuid(), uuid));
    const std::string id = generateRandomId("project");
    EXPECT_TRUE(std::regex_match(id, shortId)) << id;
    seen.insert(id);
  }
  // The set drops duplicates, so a single repeated identifier would leave fewer than 200.
  EXPECT_EQ(seen.size(), 200u);
  const std::string base36 = randomBase36(5);
  EXPECT_TRUE(std::regex_match(base36, std::regex("^[0-9a-z]{5}$"))) << base36;
}

}  // namespace
}  // namespace varlune
