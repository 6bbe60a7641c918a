// Accounts and sessions over HTTP against the stand-in and a real PostgreSQL server.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <fstream>
#include <sstream>

#include "cloud/standin/Crypto.hpp"
#include "cloud/standin/Database.hpp"
#include "cloud/standin/Gateway.hpp"
#include "cloud/standin/Jwt.hpp"
#include "cloud/tests/CloudClient.hpp"

namespace varlune::cloud::testing {
namespace {

using nlohmann::json;

// Drives sign-up, sign-in, refresh, user, profile and sign-out through CloudClient against a
// running server whose address and key come from the environment. Each test makes its own
// accounts, and asserts a non-empty id first because createAccount reports a failed sign-up only
// by an empty one. Two tests also go round the HTTP API: one ages refresh tokens by SQL over
// VARLUNE_CLOUD_ADMIN_DSN, the other signs tokens with VARLUNE_CLOUD_JWT_SECRET, which must be the
// server's own secret. Steps within a test depend on their order, since later ones use the
// password, email or session that earlier ones left behind.
TEST(AuthApi, SignUpSignInAndWrongCredentials) {
  CloudClient client;
  Account account = client.createAccount("ann");
  ASSERT_FALSE(account.id.empty());

  Reply user = client.send("GET", "/auth/v1/user", "", account.accessToken);
  ASSERT_EQ(user.status, 200) << user.text;
  EXPECT_EQ(user.body["id"], account.id);
  EXPECT_EQ(user.body["email"], account.email);
  EXPECT_EQ(user.body["user_metadata"]["name"], "ann");
  EXPECT_EQ(user.body["aud"], "authenticated");

  Reply signedIn = client.signIn(account.email, account.password);
  ASSERT_EQ(signedIn.status, 200) << signedIn.text;
  EXPECT_EQ(signedIn.body["token_type"], "bearer");
  EXPECT_EQ(signedIn.body["user"]["id"], account.id);
  // expires_at is an absolute time in Unix seconds, not a lifetime, so it is compared with the
  // clock.
  EXPECT_GT(signedIn.body["expires_at"].get<long long>(), unixSeconds());

  // The email is matched without regard to case, as it was stored.
  std::string shouted = account.email;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(client.signIn(shouted, account.password).status, 200);

  struct Refusal {
    const char* what;
    Reply reply;
    int status;
    const char* errorCode;
  };
  // The requests are sent while this array is built, in row order, so every reply is in hand
  // before the loop starts. Each row breaks one rule: "whatever1" is long enough, for example, so
  // the second sign-up can fail only because the email is taken.
  Refusal refusals[] = {
      {"wrong password", client.signIn(account.email, "not the password"), 400, "invalid_credentials"},
      {"unknown email", client.signIn("nobody@example.test", account.password), 400, "invalid_credentials"},
      {"missing password", client.post("/auth/v1/token?grant_type=password", {{"email", account.email}}), 400,
       "invalid_credentials"},
      {"second sign-up", client.signUp(account.email, "whatever1"), 422, "user_already_exists"},
      {"short password", client.signUp("short@example.test", "12345"), 422, "weak_password"},
      {"malformed email", client.signUp("not-an-email", "password1"), 400, "validation_failed"},
      {"unknown grant", client.post("/auth/v1/token?grant_type=magic", json::object()), 400,
       "unsupported_grant_type"},
      {"body not JSON", client.send("POST", "/auth/v1/signup", "{email:"), 400, "bad_json"},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(refusal.reply.status, refusal.status) << refusal.what << ": " << refusal.reply.text;
    // The default "" turns an answer without an error code into a failed comparison that names the
    // row.
    EXPECT_EQ(refusal.reply.body.value("error_code", ""), refusal.errorCode) << refusal.what;
    EXPECT_FALSE(refusal.reply.body.contains("access_token")) << refusal.what;
  }
  // Index 4 is the "short password" row; inserting a row above it means changing this number.
  EXPECT_EQ(refusals[4].reply.body["weak_password"]["reasons"], json::array({"length"}));
  // A six-character password is accepted at sign-up.
  EXPECT_EQ(client.signUp("six-" + account.email, "123456").status, 200);
}

// Follows three refresh tokens of one session: the one from sign-up, its successor, and a third
// obtained by presenting the first again. Ageing the revocation then turns the same repeated
// request from a tolerated retry into one that ends the session.
TEST(AuthApi, RefreshTokensRotateAndASpentTokenEndsTheSessionPastTheReuseWindow) {
  CloudClient client;
  Account account = client.createAccount("ben");
  ASSERT_FALSE(account.id.empty());

  Reply refreshed = client.refresh(account.refreshToken);
  ASSERT_EQ(refreshed.status, 200) << refreshed.text;
  std::string newAccess = refreshed.body["access_token"];
  std::string newRefresh = refreshed.body["refresh_token"];
  EXPECT_NE(newRefresh, account.refreshToken);
  EXPECT_EQ(client.send("GET", "/auth/v1/user", "", newAccess).status, 200);

  Reply unknown = client.refresh("no-such-token");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.body["error_code"], "refresh_token_not_found");

  // The spent token again at once (its answer was lost): the session goes on with new tokens.
  Reply retried = client.refresh(account.refreshToken);
  ASSERT_EQ(retried.status, 200) << retried.text;
  // The retry gets a token of its own rather than a copy of the one already handed out.
  EXPECT_NE(retried.body["refresh_token"], newRefresh);
  EXPECT_EQ(client.send("GET", "/auth/v1/user", "", retried.body["access_token"]).status, 200);

  // Past the reuse window the spent token is refused, and the whole session ends with it.
  Connection admin(PQconnectdb(environmentValue("VARLUNE_CLOUD_ADMIN_DSN").c_str()));
  ASSERT_TRUE(admin.healthy());
  // Moving revoked_at back spares the test a real wait. One minute is enough only while the
  // server's reuse window is shorter than that.
  ASSERT_TRUE(admin.exec("update auth.refresh_tokens set revoked_at = now() - interval '1 minute' "
                         "where user_id = $1::uuid and revoked",
                         {SqlValue(account.id)})
                  .success());
  Reply reused = client.refresh(account.refreshToken);
  EXPECT_EQ(reused.status, 400);
  EXPECT_EQ(reused.body["error_code"], "refresh_token_already_used");
  // This token was never presented before, so its refusal comes from the ended session and not
  // from its own reuse.
  EXPECT_EQ(client.refresh(newRefresh).status, 400);
  // The access token was accepted earlier in this test, so session_not_found shows that the server
  // looks up the session as well as checking the token. The auth route answers 403 here, while the
  // database function below answers 401.
  Reply afterEnd = client.send("GET", "/auth/v1/user", "", newAccess);
  EXPECT_EQ(afterEnd.status, 403);
  EXPECT_EQ(afterEnd.body["error_code"], "session_not_found");
  EXPECT_EQ(client.rpc("get_changes_since", {{"p_user_id", account.id}, {"p_since_timestamp", nullptr}}, newAccess)
                .status,
            401);

  // Other sessions of the same account are untouched.
  EXPECT_EQ(client.signIn(account.email, account.password).status, 200);
}

// Takes the secret as a parameter so that one helper can make both properly signed tokens and
// tokens signed with a foreign secret.
std::string tokenWith(const std::string& secret, json claims) {
  return JwtSigner(secret).sign(claims);
}

// Starts from the claims of a genuine token, so that most forgeries differ from an acceptable one
// in a single respect and a refusal can be put down to that respect.
TEST(AuthApi, ForgedExpiredAndMissingCredentialsAreRefusedEverywhere) {
  CloudClient client;
  Account account = client.createAccount("cat");
  ASSERT_FALSE(account.id.empty());
  std::string secret = environmentValue("VARLUNE_CLOUD_JWT_SECRET");
  ASSERT_FALSE(secret.empty());

  // The claims of a genuine token, to forge variants of it.
  std::string payload = account.accessToken.substr(account.accessToken.find('.') + 1);
  // A token reads header.payload.signature: "h.p.s" became "p.s" above and becomes "p" here.
  payload = payload.substr(0, payload.find('.'));
  std::string decoded;
  ASSERT_TRUE(crypto::base64UrlDecode(payload, decoded));
  json claims = json::parse(decoded);

  json expiredClaims = claims;
  // The signature stays valid and only the time is wrong. A server that allowed ten seconds or
  // more of clock difference would still accept this token.
  expiredClaims["exp"] = unixSeconds() - 10;
  json otherUser = claims;
  otherUser["sub"] = "00000000-0000-0000-0000-000000000001";
  std::string tampered = tokenWith(secret, claims);
  std::string otherPayload = crypto::base64UrlEncode(otherUser.dump());
  // Keeps the header and signature and replaces what lies between the first and last dot: "h.p.s"
  // becomes "h.q.s", where q names another user. The signature then no longer matches the payload.
  tampered = tampered.substr(0, tampered.find('.') + 1) + otherPayload + tampered.substr(tampered.rfind('.'));
  // The final dot leaves the signature part present but empty, so the token still has three parts.
  std::string unsignedToken =
      crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + crypto::base64UrlEncode(claims.dump()) + ".";

  struct Forgery {
    const char* what;
    std::string token;
  };
  // The foreign secret has 40 characters, above the 32 that the settings ask for, so only its
  // value is wrong.
  Forgery forgeries[] = {
      {"signed with another secret", tokenWith(std::string(40, 'x'), claims)},
      {"expired", tokenWith(secret, expiredClaims)},
      {"payload swapped after signing", tampered},
      {"no signature (alg none)", unsignedToken},
      {"not a token", "abc.def"},
  };
  // Each token is tried on the auth, database and function routes, as they refuse in different
  // ways: 403 from the first, 401 from the other two, with success false in the proxy's body.
  for (const Forgery& forgery : forgeries) {
    Reply user = client.send("GET", "/auth/v1/user", "", forgery.token);
    EXPECT_EQ(user.status, 403) << forgery.what << ": " << user.text;
    Reply pulled =
        client.rpc("get_changes_since", {{"p_user_id", account.id}, {"p_since_timestamp", nullptr}}, forgery.token);
    EXPECT_EQ(pulled.status, 401) << forgery.what << ": " << pulled.text;
    Reply proxy = client.post("/functions/v1/llm-proxy",
                              {{"messages", json::array({{{"role", "user"}, {"content", "hi"}}})}}, forgery.token);
    EXPECT_EQ(proxy.status, 401) << forgery.what;
    EXPECT_EQ(proxy.body["success"], false) << forgery.what;
  }
  // Index 1 is the "expired" row and must follow any change in the order of the rows.
  Reply expired = client.send("GET", "/auth/v1/user", "", forgeries[1].token);
  EXPECT_NE(expired.body["msg"].get<std::string>().find("expired"), std::string::npos);

  // No token at all: the publishable key alone names nobody.
  EXPECT_EQ(client.send("GET", "/auth/v1/user", "").status, 401);
  EXPECT_EQ(client.rpc("get_changes_since", {{"p_user_id", account.id}, {"p_since_timestamp", nullptr}}, "").status,
            401);

  // The gateway wants the publishable key on every request.
  Reply noKey = client.send("GET", "/auth/v1/user", "", account.accessToken, false);
  EXPECT_EQ(noKey.status, 401);
  EXPECT_EQ(noKey.body["message"], "No API key found in request");
  CloudClient wrongKey(environmentValue("VARLUNE_CLOUD_URL"), "sb_publishable_wrong");
  EXPECT_EQ(wrongKey.send("GET", "/auth/v1/user", "", account.accessToken).status, 401);
  // Sign-in needs no user token, so this shows that correct credentials do not make up for a wrong
  // key.
  EXPECT_EQ(wrongKey.signIn(account.email, account.password).status, 401);
}

// Uses one access token throughout, which shows that changing the name, password or email leaves
// the session alive until the sign-out near the end.
TEST(AuthApi, UpdateUserAndSignOut) {
  CloudClient client;
  Account account = client.createAccount("dan");
  Account other = client.createAccount("eve");
  ASSERT_FALSE(account.id.empty());
  ASSERT_FALSE(other.id.empty());

  Reply named = client.send("PUT", "/auth/v1/user", json{{"data", {{"name", "Daniel"}, {"avatar_url", "a.png"}}}}.dump(),
                            account.accessToken);
  ASSERT_EQ(named.status, 200) << named.text;
  EXPECT_EQ(named.body["user_metadata"]["name"], "Daniel");
  EXPECT_EQ(named.body["user_metadata"]["avatar_url"], "a.png");

  Reply password = client.send("PUT", "/auth/v1/user", json{{"password", "a brand new one"}}.dump(),
                               account.accessToken);
  ASSERT_EQ(password.status, 200) << password.text;
  // Both directions are checked: the old password must stop working and the new one must start.
  EXPECT_EQ(client.signIn(account.email, account.password).status, 400);
  EXPECT_EQ(client.signIn(account.email, "a brand new one").status, 200);

  // The same conflict has another code here than at sign-up: email_exists instead of
  // user_already_exists, both with status 422.
  Reply taken = client.send("PUT", "/auth/v1/user", json{{"email", other.email}}.dump(), account.accessToken);
  EXPECT_EQ(taken.status, 422);
  EXPECT_EQ(taken.body["error_code"], "email_exists");
  EXPECT_EQ(client.send("PUT", "/auth/v1/user", json{{"password", "123"}}.dump(), account.accessToken).status, 422);

  std::string newEmail = "renamed-" + account.email;
  Reply moved = client.send("PUT", "/auth/v1/user", json{{"email", newEmail}}.dump(), account.accessToken);
  ASSERT_EQ(moved.status, 200) << moved.text;
  EXPECT_EQ(moved.body["email"], newEmail);
  // Signing in with the new address also proves that the password set earlier survived the change
  // of email.
  EXPECT_EQ(client.signIn(newEmail, "a brand new one").status, 200);

  // Signing out ends the session: its access and refresh tokens stop working.
  Reply out = client.send("POST", "/auth/v1/logout?scope=local", "", account.accessToken);
  EXPECT_EQ(out.status, 204);
  EXPECT_EQ(client.send("GET", "/auth/v1/user", "", account.accessToken).status, 403);
  EXPECT_EQ(client.refresh(account.refreshToken).status, 400);
  // The function route must notice the ended session too, although the token itself was issued
  // only moments ago.
  EXPECT_EQ(client.post("/functions/v1/llm-proxy", {{"messages", json::array({{{"role", "user"}, {"content", "x"}}})}},
                        account.accessToken)
                .status,
            401);
}

// Refusals on this table are mostly silent: rows of other accounts are filtered out rather than
// reported as forbidden. The test therefore checks the stored values as the owner and not just the
// status codes.
TEST(AuthApi, ProfileRowIsChangedAndReadByItsOwnerAlone) {
  CloudClient client;
  Account owner = client.createAccount("fay");
  Account intruder = client.createAccount("gus");
  ASSERT_FALSE(owner.id.empty());
  ASSERT_FALSE(intruder.id.empty());
  std::string path = "/rest/v1/profiles?id=eq." + owner.id;

  Reply created = client.send("GET", path, "", owner.accessToken);
  ASSERT_EQ(created.status, 200) << created.text;
  // Asserted rather than expected because the next line indexes the first row.
  ASSERT_EQ(created.body.size(), 1u);
  EXPECT_EQ(created.body[0]["name"], "fay");  // made with the account, from the sign-up name

  Reply updated = client.send("PATCH", path,
                              json{{"name", "Fay"}, {"avatar_url", "f.png"}, {"updated_at", "2026-05-01T10:00:00Z"}}
                                  .dump(),
                              owner.accessToken);
  EXPECT_EQ(updated.status, 204) << updated.text;
  Reply read = client.send("GET", path, "", owner.accessToken);
  EXPECT_EQ(read.body[0]["name"], "Fay");
  EXPECT_EQ(read.body[0]["avatar_url"], "f.png");

  // Another account neither sees nor changes the row.
  EXPECT_EQ(client.send("GET", path, "", intruder.accessToken).body, json::array());
  // A change that matches no visible row still answers 204, the same as a successful one. Only the
  // owner's read on the next line shows that nothing was written.
  EXPECT_EQ(client.send("PATCH", path, json{{"name", "Hacked"}}.dump(), intruder.accessToken).status, 204);
  EXPECT_EQ(client.send("GET", path, "", owner.accessToken).body[0]["name"], "Fay");

  // The owner may not hand the row to another id, a change without a filter is refused, and a
  // change without a user token gets 401 instead of 400.
  EXPECT_EQ(client.send("PATCH", path, json{{"id", intruder.id}}.dump(), owner.accessToken).status, 400);
  EXPECT_EQ(client.send("PATCH", "/rest/v1/profiles", json{{"name", "x"}}.dump(), owner.accessToken).status, 400);
  EXPECT_EQ(client.send("PATCH", path, json{{"name", "Anon"}}.dump(), "").status, 401);
}

}  // namespace
}  // namespace varlune::cloud::testing
