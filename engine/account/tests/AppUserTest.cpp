// The current user's two forms (anonymous, from the backend's user), the cached JSON, and what a callback link
// carries.
#include "engine/account/AppUser.hpp"
#include "engine/account/CallbackLink.hpp"
#include "engine/account/SessionKeeper.hpp"

#include <gtest/gtest.h>

namespace varlune::account {
namespace {

constexpr std::int64_t kNow = 1'765'716'946'123;  // 2025-12-14T12:55:46.123Z

TEST(AppUser, NameComesFromMetadataThenEmailThenUser) {
  struct Case {
    Json cloudUser;
    const char* name;
  };
  // An empty metadata name counts the same as a missing one, so the third case also falls through
  // to the email. The last case has a JSON null for the email and no metadata at all, and both
  // must be tolerated rather than throw.
  const Case cases[] = {
      {{{"id", "u1"}, {"email", "ada@example.org"}, {"user_metadata", {{"name", "Ada L"}}}}, "Ada L"},
      {{{"id", "u1"}, {"email", "ada@example.org"}, {"user_metadata", Json::object()}}, "ada"},
      {{{"id", "u1"}, {"email", "ada@example.org"}, {"user_metadata", {{"name", ""}}}}, "ada"},
      {{{"id", "u1"}, {"email", nullptr}}, "User"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppUser::fromCloudUser(c.cloudUser, kNow).name, c.name) << c.cloudUser.dump();
}

TEST(AppUser, MapsTheCloudUserAndTravelsAsJson) {
  const Json cloudUser{{"id", "9f1c"}, {"email", "b@c.de"}, {"created_at", "2026-01-02T03:04:05.6Z"},
                       {"user_metadata", {{"name", "B"}, {"avatar_url", "https://img/b.png"}}}};
  const AppUser user = AppUser::fromCloudUser(cloudUser, kNow);
  // The creation time is carried over as the backend wrote it, with its single fraction digit,
  // while the update time is formatted from the clock value passed in, with three.
  EXPECT_EQ(user.createdAt, "2026-01-02T03:04:05.6Z");
  EXPECT_EQ(user.updatedAt, "2025-12-14T12:55:46.123Z");
  const auto back = AppUser::fromText(user.toJson().dump());
  ASSERT_TRUE(back);
  // Comparing the whole JSON of both users catches a field that either direction of the conversion
  // drops.
  EXPECT_EQ(back->toJson(), user.toJson());

  const AppUser guest = AppUser::anonymous("user-1a2b3c4d-5e6", kNow);
  EXPECT_EQ(guest.toJson(), (Json{{"id", "user-1a2b3c4d-5e6"}, {"email", ""}, {"name", "Guest"},
                                  {"createdAt", "2025-12-14T12:55:46.123Z"}, {"updatedAt", "2025-12-14T12:55:46.123Z"}}));
  // The inputs fail at different stages: the first two are no complete JSON, "[]" parses but is no
  // object, the fourth lacks most fields, and the last has all five fields but every value is
  // empty.
  for (const char* broken : {"", "{", "[]", R"({"id":"x"})", R"({"id":"","email":"","name":"","createdAt":"","updatedAt":""})"}) {
    EXPECT_FALSE(AppUser::fromText(broken)) << broken;
  }
}

TEST(CallbackLink, ReadsTheSessionFromTheFragmentAndErrorsFromEither) {
  const CallbackLink confirmed = CallbackLink::parse(
      "?redirect_to=%2F", "#access_token=a.b.c&expires_at=1765720000&refresh_token=r1&token_type=bearer&type=signup");
  EXPECT_EQ(confirmed.accessToken, "a.b.c");
  EXPECT_EQ(confirmed.refreshToken, "r1");
  // The link gives the expiry in seconds and the parsed value is in milliseconds, so 1765720000
  // becomes 1765720000000.
  EXPECT_EQ(confirmed.expiresAtMs, 1'765'720'000'000);
  EXPECT_FALSE(confirmed.recovery());

  // Either query key marks a recovery link, even with an empty fragment.
  EXPECT_TRUE(CallbackLink::parse("?type=recovery", "").recovery());
  EXPECT_TRUE(CallbackLink::parse("?action=recovery", "").recovery());

  const CallbackLink expired =
      CallbackLink::parse("", "#error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired");
  EXPECT_EQ(expired.error, "access_denied");
  EXPECT_EQ(expired.errorDescription, "Email link is invalid or has expired");
  EXPECT_TRUE(expired.accessToken.empty());

  // A broken escape stays as literal text and does not spoil its neighbours: "zz" is not
  // hexadecimal and "%4" is one digit short, yet "%41" after them still decodes to "A".
  EXPECT_EQ(parseFormEncoded("a=%zz&b=%4&c=%41")["a"], "%zz");
  EXPECT_EQ(parseFormEncoded("a=%zz&b=%4&c=%41")["b"], "%4");
  EXPECT_EQ(parseFormEncoded("a=%zz&b=%4&c=%41")["c"], "A");
}

TEST(SessionTokens, ReadsAnAuthAnswerAndRoundTripsItsStoredForm) {
  const nlohmann::json answer{{"access_token", "at"}, {"refresh_token", "rt"}, {"expires_in", 3600},
                              {"user", {{"id", "u1"}}}};
  const auto tokens = SessionTokens::fromAnswer(answer, kNow);
  ASSERT_TRUE(tokens);
  // A relative lifetime is turned into an absolute time: 3600 seconds are 3'600'000 ms, added to
  // the time passed in.
  EXPECT_EQ(tokens->expiresAtMs, kNow + 3'600'000);
  EXPECT_EQ(tokens->userId, "u1");
  const auto stored = SessionTokens::fromText(tokens->toText());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->refreshToken, "rt");
  EXPECT_FALSE(SessionTokens::fromAnswer({{"user", {{"id", "u1"}}}}, kNow));  // a sign-up waiting for confirmation
  EXPECT_FALSE(SessionTokens::fromText("not json"));
}

}  // namespace
}  // namespace varlune::account
