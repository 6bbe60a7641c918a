// The small text rules every figure rests on: character names, heading locations, name colours, JavaScript white
// space and UTF-16 lengths, and the runtime text.
#include "engine/analysis/entities/CharacterName.hpp"
#include "engine/analysis/entities/LocationName.hpp"
#include "engine/analysis/entities/NameColor.hpp"
#include "engine/analysis/statistics/ScriptStatistics.hpp"
#include "engine/common/Text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace varlune::analysis {
namespace {

TEST(LocationOfHeading, ReadsThePlaceBetweenTheFirstWordAndTheTimeOfDay) {
  struct Case {
    const char* heading;
    std::optional<std::string> location;
  };
  const Case cases[] = {
      {"INT. KITCHEN - NIGHT", "KITCHEN"},
      {"EXT. GARDEN", "GARDEN"},
      {"INT. HOUSE - KITCHEN - DAY", "HOUSE"},
      {"INT HOUSE", "HOUSE"},
      {"INT./EXT. CAR - DAY", std::nullopt},
      {"I/E CAR", std::nullopt},
      {"PROLOGUE", std::nullopt},
      {"INT. HOUSE -DAY", "HOUSE -DAY"},
      {"int. Kitchen - day", "Kitchen"},
      {"INT.   WIDE   HALL \t-\tDAWN", "WIDE   HALL"},
      {"ÉXT. CAFÉ - JOUR", "CAFÉ"},
      {"ИНТ. КУХНЯ - ДЕНЬ", "КУХНЯ"},
      {"ÿNT. ROOM", std::nullopt},   // ÿ is outside the letters a heading word may hold
      {"INT.. ROOM", std::nullopt},  // one full stop at most
      {"INT. - DAY", "- DAY"},
  };
  for (const auto& c : cases) EXPECT_EQ(locationOfHeading(c.heading), c.location) << c.heading;
}

TEST(CharacterName, DropsTrailingExtensionsAndUpperCases) {
  struct Case {
    const char* cue;
    std::optional<std::string> name;
  };
  const std::string fifty(50, 'A');
  const std::string fortyNine(49, 'A');
  const Case cases[] = {
      {"MARY (V.O.)", "MARY"},
      {"Mary (O.S.) (CONT'D)", "MARY"},
      {"  mary  ", "MARY"},
      {"MARY(V.O.)(CONT'D)", "MARY"},
      {"(V.O.)", std::nullopt},
      {"MARY ()", "MARY ()"},              // an empty group is not an extension
      {"MARY (V.O.) SMITH", "MARY (V.O.) SMITH"},  // only trailing groups go
      {"DR. (NOT) WHO (V.O.)", "DR. (NOT) WHO"},
      {"straße", "STRASSE"},               // full case mapping, as JavaScript upper-cases
      {"élodie", "ÉLODIE"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(characterNameOf(c.cue), c.name) << c.cue;
  EXPECT_EQ(characterNameOf(fortyNine), fortyNine);
  EXPECT_EQ(characterNameOf(fifty), std::nullopt);
  // The limit counts UTF-16 code units of the upper-cased name: 25 ß become 50 letters.
  std::string sharpS;
  for (int i = 0; i < 25; ++i) sharpS += "ß";
  EXPECT_EQ(characterNameOf(sharpS), std::nullopt);
}

TEST(CharacterName, StaysLinearOnLongCuesFullOfParentheses) {
  std::string cue = "X";
  for (int i = 0; i < 20000; ++i) cue += " (a";
  cue += ")";
  EXPECT_EQ(normaliseCharacterName(cue).substr(0, 1), "X");
}

TEST(NameColor, FollowsTheThirtyOneHashOverUtf16Units) {
  // Expected values from an independent implementation of the JavaScript hash.
  struct Case {
    const char* name;
    std::int32_t hash;
    const char* color;
  };
  const Case cases[] = {
      {"MARY", 2359003, "amber"},
      {"KITCHEN", 12870532, "purple"},
      {"ÉLODIE", 1532100820, "purple"},
      {"ЖЕНЯ", 32199345, "blue"},
      {"😀 BOT", 927936874, "lime"},                   // a surrogate pair counts as two units
      {"ALEXANDER HAMILTON", -1296998186, "lime"},     // negative: |h| mod 16, not h mod 16
      {"", 0, "red"},
      {"WLGWNH\xE4\xBC\x9F", INT32_MIN, "red"},        // |h| of the smallest integer is 2^31, entry 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameHash(c.name), c.hash) << c.name;
    EXPECT_EQ(nameColor(c.name), c.color) << c.name;
  }
}

TEST(RuntimeText, WritesMinutesOrHoursAndMinutes) {
  EXPECT_EQ(runtimeText(0), "0 min");
  EXPECT_EQ(runtimeText(59), "59 min");
  EXPECT_EQ(runtimeText(60), "1h");
  EXPECT_EQ(runtimeText(95), "1h 35m");
  EXPECT_EQ(runtimeText(120), "2h");
  EXPECT_EQ(roundHalfUp(62.5), 63);
  EXPECT_EQ(roundHalfUp(37.5), 38);
  EXPECT_EQ(roundHalfUp(0.49), 0);
}

}  // namespace
}  // namespace varlune::analysis
