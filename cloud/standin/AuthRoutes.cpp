/*
 * Answers the Auth HTTP API under /auth/v1: sign-up, password and refresh grants, emailed links,
 * the current user and logout. Requests check their input first, then do their SQL in callbacks
 * passed to services.database.transaction, and write the reply after the callback has ended, from
 * variables it filled in. Sign-up without email confirmation, both grants and opened links end in
 * issueSession, which ties a signed access token and a refresh token to a row in auth.sessions.
 * Later requests depend on that row, so deleting it ends the session. Refresh and link tokens are
 * stored as SHA-256 hashes, and the plain token goes only to its recipient.
 */
#include "cloud/standin/AuthRoutes.hpp"
#include "engine/common/Encoding.hpp"
#include "engine/common/Text.hpp"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>

#include "cloud/standin/Crypto.hpp"
#include "cloud/standin/Replies.hpp"
#include "engine/common/Log.hpp"

namespace varlune::cloud {
namespace {

constexpr const char* kPrefix = "[Auth]";
// Both limits are compared with std::string::size, so they count bytes, not characters: a letter
// that takes two bytes in UTF-8 counts as two.
constexpr std::size_t kMinimumPasswordLength = 6;
constexpr std::size_t kMaximumPasswordLength = 1024;
constexpr std::size_t kRefreshTokenBytes = 32;
// How long a spent refresh token still refreshes its session, as the hosted auth service allows: a client whose
// refresh answer was lost can try again with the token it still holds. After that, presenting it ends the session.
constexpr int kRefreshTokenReuseSeconds = 10;

// The user as Supabase Auth describes it.
constexpr const char* kUserJson =
    "select json_build_object('id', id, 'aud', aud, 'role', role, 'email', email, "
    "'email_confirmed_at', email_confirmed_at, 'phone', '', 'confirmed_at', email_confirmed_at, "
    "'last_sign_in_at', last_sign_in_at, 'app_metadata', raw_app_meta_data, 'user_metadata', raw_user_meta_data, "
    "'identities', '[]'::json, 'created_at', created_at, 'updated_at', updated_at, 'is_anonymous', false)::text "
    "from auth.users where id = $1::uuid";

bool validEmail(const std::string& email) {
  static const std::regex pattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return email.size() <= 254 && std::regex_match(email, pattern);
}

// Leaves out untouched when it returns false, so callers can treat a missing field and a field of
// another type alike.
bool stringField(const nlohmann::json& body, const char* name, std::string& out) {
  if (!body.contains(name) || !body[name].is_string()) return false;
  out = body[name].get<std::string>();
  return true;
}

// Supabase's clients read the reasons to raise their weak-password error.
void sendWeakPassword(httplib::Response& response, const char* message) {
  // The reason is "length" for a password that is too short and for one that is too long; only the
  // message tells them apart.
  sendJson(response, 422,
           {{"code", 422}, {"error_code", "weak_password"}, {"msg", message},
            {"weak_password", {{"reasons", nlohmann::json::array({"length"})}}}});
}

void sendBadJson(httplib::Response& response) {
  sendAuthError(response, 400, "bad_json", "Could not parse request body as JSON");
}

// The database's own message goes to the log, while the client gets a general answer that reveals
// nothing about the schema or the statement.
void sendDatabaseFailure(httplib::Response& response, const SqlError& error) {
  log::error(kPrefix, "Database failure:", error.message);
  sendAuthError(response, 500, "unexpected_failure", "Unexpected failure, please try again");
}

// Opens a session for the user inside the running transaction and answers it: access token, refresh token, user.
bool issueSession(Services& services, Connection& connection, const std::string& userId,
                  const std::string& existingSessionId, nlohmann::json& session, SqlError& failure) {
  // An empty id means a new sign-in and creates a session row. Otherwise the refresh keeps its
  // session and only moves refreshed_at, so the session id in the claims stays the same across
  // refreshes.
  std::string sessionId = existingSessionId;
  if (sessionId.empty()) {
    SqlResult created = connection.exec("insert into auth.sessions (user_id) values ($1::uuid) returning id::text",
                                        {userId});
    if (!created.success()) {
      failure = created.error();
      return false;
    }
    sessionId = created.scalar();
  } else {
    SqlResult touched =
        connection.exec("update auth.sessions set refreshed_at = now() where id = $1::uuid", {sessionId});
    if (!touched.success()) {
      failure = touched.error();
      return false;
    }
  }
  // The plain refresh token exists only in the answer built below. The table gets its hash, which
  // is why refreshGrant hashes the presented token before looking it up.
  std::string refreshToken = crypto::randomToken(kRefreshTokenBytes);
  SqlResult stored = connection.exec(
      "insert into auth.refresh_tokens (token_hash, user_id, session_id) values ($1, $2::uuid, $3::uuid)",
      {crypto::sha256Hex(refreshToken), userId, sessionId});
  if (!stored.success()) {
    failure = stored.error();
    return false;
  }
  SqlResult userRow = connection.exec(kUserJson, {userId});
  if (!userRow.success() || userRow.rows().empty()) {
    // A query that succeeds without a row carries no error of its own, so one is built here; the
    // caller then has a message to log and a non-empty SQL state.
    failure = userRow.success() ? SqlError{"P0002", "user not found", "", ""} : userRow.error();
    return false;
  }
  nlohmann::json user = nlohmann::json::parse(userRow.scalar());
  // The clock is read once so that iat, exp, expires_at and the amr timestamp agree. With a
  // lifetime of 3600 and a clock at 1000, iat is 1000 and both exp and expires_at are 4600.
  long long now = unixSeconds();
  long long expiresAt = now + services.settings.accessTokenLifetimeSeconds;
  // Email and metadata are copied from the user row as it is now, so a later change shows up in
  // the claims only once another token is issued. The session_id claim names the auth.sessions row
  // that sessionAlive, updateUser and logOut look for.
  nlohmann::json claims = {
      {"aud", "authenticated"},
      {"exp", expiresAt},
      {"iat", now},
      {"iss", services.issuer},
      {"sub", userId},
      {"email", user["email"]},
      {"phone", ""},
      {"app_metadata", user["app_metadata"]},
      {"user_metadata", user["user_metadata"]},
      {"role", "authenticated"},
      {"aal", "aal1"},
      {"amr", nlohmann::json::array({{{"method", "password"}, {"timestamp", now}}})},
      {"session_id", sessionId},
      {"is_anonymous", false},
  };
  session = {
      {"access_token", services.signer.sign(claims)},
      {"token_type", "bearer"},
      {"expires_in", services.settings.accessTokenLifetimeSeconds},
      {"expires_at", expiresAt},
      {"refresh_token", refreshToken},
      {"user", user},
  };
  return true;
}

// Holds a slot of services.hashing just for the duration of the hash, which bounds how many run at
// once. Callers do this before opening their writing transaction, so that no transaction stays
// open during the slow hash. They treat an empty result as a failure.
std::string hashWithLimit(Services& services, const std::string& password) {
  services.hashing.acquire();
  std::string hash = crypto::hashPassword(password);
  services.hashing.release();
  return hash;
}

// ---- emailed links: confirmation and password reset --------------------------------------------------------

constexpr std::size_t kLinkTokenBytes = 32;
// Passed as a parameter and cast to an interval by the query in verify, so it has to be text that
// PostgreSQL accepts as one.
constexpr const char* kLinkLifetime = "1 hour";

// Runs inside the caller's transaction, so the token row is written together with whatever else
// that transaction does. The plain token comes back through token for the email, and only its hash
// is stored. The kind has to match the link's type parameter when verify looks it up.
bool createLinkToken(Connection& connection, const std::string& userId, const char* kind, std::string& token,
                     SqlError& failure) {
  token = crypto::randomToken(kLinkTokenBytes);
  SqlResult stored = connection.exec(
      "insert into auth.one_time_tokens (token_hash, user_id, kind) values ($1, $2::uuid, $3)",
      {crypto::sha256Hex(token), userId, kind});
  if (!stored.success()) failure = stored.error();
  return stored.success();
}

// Where a link may send the browser back to: the program on this machine (loopback or its own scheme). Anything
// else falls back to the site address, so a link can never be turned into a redirect to a stranger's site.
std::string safeRedirect(const Services& services, const std::string& requested) {
  // After the loopback host only a port, a path or the end may follow, so localhost with port 5173
  // and a path passes, while a longer host name that merely begins with localhost does not. A '#'
  // is refused because verify appends its own fragment to the result.
  static const std::regex allowed(R"(^(http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]+)?(/[^#\s]*)?|varlune://[^#\s]*)$)");
  if (!requested.empty() && std::regex_match(requested, allowed)) return requested;
  // Cuts the eight characters of "/auth/v1" off the end of the issuer by length alone, so the
  // issuer must end with exactly that path for the site address to come out right.
  std::string site = services.issuer.substr(0, services.issuer.size() - std::string("/auth/v1").size());
  return site + "/";
}

// There is no mail server: each email is a JSON file in --mail-dir ({to, kind, link}). The link holds a secret, so
// it goes only there, never to the log.
void mailLink(Services& services, const std::string& to, const std::string& kind, const std::string& token,
              const std::string& redirectTo) {
  const std::string site = services.issuer;  // ".../auth/v1"
  // The redirect is percent-encoded because it may hold its own '?' and '&', which would otherwise
  // be read as parameters of the link itself.
  const std::string link = site + "/verify?token=" + token + "&type=" + kind + "&redirect_to=" +
                           encoding::percentEncode(safeRedirect(services, redirectTo));
  // Without a mail directory the link is dropped with a warning and the request still succeeds.
  // The warning names the kind of email but not the token.
  if (services.settings.mailDir.empty()) {
    log::warn(kPrefix, "A " + kind + " email was not delivered: no --mail-dir");
    return;
  }
  // Shared by all requests, and atomic because handlers may run at the same time. Two emails
  // written in the same second still get different names, for example one with 1 and the next with
  // 2 after the timestamp.
  static std::atomic<unsigned> sequence{0};
  const std::string name = services.settings.mailDir + "/" + std::to_string(unixSeconds()) + "-" +
                           std::to_string(++sequence) + "-" + kind + ".json";
  // The content goes to a ".part" name first, and the temporary stream is closed at the end of
  // this statement, before the rename. A reader that waits for files ending in ".json" therefore
  // doesn't meet a half-written one.
  std::ofstream(name + ".part") << nlohmann::json{{"to", to}, {"kind", kind}, {"link", link}}.dump() << "\n";
  std::rename((name + ".part").c_str(), name.c_str());
  log::info(kPrefix, "Wrote a " + kind + " email");
}

// Declared ahead because signUp answers with the bare user when the address still has to be
// confirmed.
void sendUser(Services& services, const std::string& userId, httplib::Response& response);

// Creates the account and answers in one of two ways: with a full session, or, when confirmEmail
// is set, with the user alone and a link by email. In the second case no tokens exist until verify
// spends that link.
void signUp(Services& services, const httplib::Request& request, httplib::Response& response) {
  nlohmann::json body = parseObject(request.body);
  std::string email;
  std::string password;
  if (body.is_discarded()) return sendBadJson(response);
  if (!stringField(body, "email", email) || !validEmail(email)) {
    return sendAuthError(response, 400, "validation_failed", "Unable to validate email address: invalid format");
  }
  if (!stringField(body, "password", password) || password.size() < kMinimumPasswordLength) {
    return sendWeakPassword(response, "Password should be at least 6 characters.");
  }
  if (password.size() > kMaximumPasswordLength) {
    return sendWeakPassword(response, "Password is too long.");
  }
  // Metadata that is missing or not an object becomes an empty object here, whereas updateUser
  // refuses a "data" field that isn't an object.
  nlohmann::json metadata = body.contains("data") && body["data"].is_object() ? body["data"] : nlohmann::json::object();

  std::string hash = hashWithLimit(services, password);
  if (hash.empty()) {
    return sendAuthError(response, 500, "unexpected_failure", "Unexpected failure, please try again");
  }
  // The callback returns false for a taken address as well as for a database error, so this flag
  // carries the difference out of the transaction.
  bool exists = false;
  nlohmann::json session;
  SqlError failure;
  const bool confirm = services.settings.confirmEmail;
  std::string pendingUserId;
  std::string linkToken;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        // "on conflict do nothing" turns a taken address into an empty result instead of an error.
        // The address is stored in lower case, matching the lookups in passwordGrant and recover.
        // When $4 is true both timestamps stay null, which is what passwordGrant later reads as
        // unconfirmed.
        SqlResult inserted = connection.exec(
            "insert into auth.users (email, encrypted_password, email_confirmed_at, raw_app_meta_data, "
            "raw_user_meta_data, last_sign_in_at) values ($1, $2, case when $4::boolean then null else now() end, "
            "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, $3::jsonb, "
            "case when $4::boolean then null else now() end) "
            "on conflict do nothing returning id::text",
            {varlune::text::asciiLower(email), hash, metadata.dump(), confirm ? "true" : "false"});
        if (!inserted.success()) {
          failure = inserted.error();
          return false;
        }
        if (inserted.rows().empty()) {
          exists = true;
          return false;
        }
        if (confirm) {
          // No session yet: the emailed link confirms the address and signs in.
          pendingUserId = inserted.scalar();
          return createLinkToken(connection, pendingUserId, "signup", linkToken, failure);
        }
        return issueSession(services, connection, inserted.scalar(), {}, session, failure);
      },
      failure);
  // Has to come before the test of done: a taken address also leaves done false, but with no
  // database failure to report.
  if (exists) {
    return sendAuthError(response, 422, "user_already_exists", "User already registered");
  }
  if (!done) return sendDatabaseFailure(response, failure);
  if (confirm) {
    log::info(kPrefix, "Signed up user " + pendingUserId + ", waiting for the email confirmation");
    // Sent after the transaction has succeeded, so that the link's token row is there when the
    // email is opened. The email goes to the address as typed, although the account holds it in
    // lower case.
    mailLink(services, email, "signup", linkToken, request.get_param_value("redirect_to"));
    return sendUser(services, pendingUserId, response);
  }
  log::info(kPrefix, "Signed up user " + session["user"]["id"].get<std::string>());
  sendJson(response, 200, session);
}

// Works in three steps: read the stored hash, verify the password with no transaction open, then
// record the sign-in and open the session in a second transaction. A missing field, an overlong
// password, an unknown address and a wrong password all get the same answer.
void passwordGrant(Services& services, const nlohmann::json& body, httplib::Response& response) {
  std::string email;
  std::string password;
  if (!stringField(body, "email", email) || !stringField(body, "password", password) ||
      password.size() > kMaximumPasswordLength) {
    return sendAuthError(response, 400, "invalid_credentials", "Invalid login credentials");
  }
  SqlError failure;
  std::string userId;
  std::string storedHash;
  bool found = false;
  bool confirmed = false;
  bool read = services.database.transaction(
      [&](Connection& connection) {
        SqlResult row = connection.exec(
            "select id::text, encrypted_password, email_confirmed_at is not null from auth.users "
            "where lower(email) = $1",
            {varlune::text::asciiLower(email)});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        if (!row.rows().empty()) {
          found = true;
          userId = *row.rows()[0][0];
          storedHash = *row.rows()[0][1];
          confirmed = *row.rows()[0][2] == "t";
        }
        return true;
      },
      failure);
  if (!read) return sendDatabaseFailure(response, failure);

  services.hashing.acquire();
  bool verified = false;
  if (found) {
    verified = crypto::verifyPassword(password, storedHash);
  } else {
    // An unknown address also takes a hashing slot and goes through a password check instead of
    // returning at once. verified stays false, so it ends in the same answer as a wrong password.
    crypto::verifyAgainstNothing(password);
  }
  services.hashing.release();
  if (!verified) {
    return sendAuthError(response, 400, "invalid_credentials", "Invalid login credentials");
  }
  // Tested only after the password has been verified, so that someone without the password doesn't
  // learn that the account exists and is unconfirmed.
  if (!confirmed) {
    return sendAuthError(response, 400, "email_not_confirmed", "Email not confirmed");
  }

  nlohmann::json session;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        // Updated before issueSession reads the user row, so the user in the answer already shows
        // this sign-in as the last one.
        SqlResult touched =
            connection.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
        if (!touched.success()) {
          failure = touched.error();
          return false;
        }
        return issueSession(services, connection, userId, {}, session, failure);
      },
      failure);
  if (!done) return sendDatabaseFailure(response, failure);
  sendJson(response, 200, session);
}

// Exchanges a refresh token for a new pair within the same session. The token's row decides the
// outcome: no row means unknown, unspent is spent and replaced, spent within the reuse window is
// replaced again, and spent earlier ends the session.
void refreshGrant(Services& services, const nlohmann::json& body, httplib::Response& response) {
  std::string token;
  if (!stringField(body, "refresh_token", token) || token.empty()) {
    return sendAuthError(response, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  }
  // Set inside the callback and read after it, because the callback's bool can't tell an unknown
  // token from a database error.
  enum class Verdict { Unknown, Reused, Issued } verdict = Verdict::Unknown;
  nlohmann::json session;
  SqlError failure;
  bool reuseHandled = false;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        // "for update" locks the token's row, so two requests with the same token take turns
        // instead of both finding it unspent. The fourth column says whether it was spent within
        // the window: 4 seconds ago gives true, 15 seconds ago gives false. The coalesce turns a
        // missing revoked_at into false.
        SqlResult row = connection.exec(
            "select user_id::text, session_id::text, revoked, "
            "coalesce(revoked and revoked_at > now() - make_interval(secs => $2::int), false) from auth.refresh_tokens "
            "where token_hash = $1 for update",
            {crypto::sha256Hex(token), std::to_string(kRefreshTokenReuseSeconds)});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        if (row.rows().empty()) {
          return false;  // Unknown
        }
        std::string userId = *row.rows()[0][0];
        std::string sessionId = *row.rows()[0][1];
        // Has to be tested before the plain revoked column, since a token spent a moment ago has
        // both set. revoked_at isn't moved here, so the window runs from the first use and
        // repeated attempts don't extend it.
        if (*row.rows()[0][3] == "t") {
          // Spent a moment ago: the answer to that refresh was probably lost (the program ended, the connection
          // dropped). The same holder asks again, so the session goes on with a new token.
          log::info(kPrefix, "A refresh token spent moments ago was presented again; issuing the session anew");
          verdict = Verdict::Issued;
          return issueSession(services, connection, userId, sessionId, session, failure);
        }
        if (*row.rows()[0][2] == "t") {
          // A spent token again: whoever holds this session's tokens can no longer be trusted.
          verdict = Verdict::Reused;
          // The callback returns true once the session is deleted, although the client gets an
          // error: the deletion is a result that has to be kept.
          SqlResult ended = connection.exec("delete from auth.sessions where id = $1::uuid", {sessionId});
          reuseHandled = ended.success();
          return reuseHandled;
        }
        // The old token is spent in the same transaction that stores its successor, so the two
        // changes belong together.
        SqlResult spent =
            connection.exec("update auth.refresh_tokens set revoked = true, revoked_at = now() where token_hash = $1",
                            {crypto::sha256Hex(token)});
        if (!spent.success()) {
          failure = spent.error();
          return false;
        }
        verdict = Verdict::Issued;
        return issueSession(services, connection, userId, sessionId, session, failure);
      },
      failure);
  if (verdict == Verdict::Reused) {
    log::warn(kPrefix, "A spent refresh token was presented again; its session has been ended");
    return sendAuthError(response, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // An unknown token leaves failure empty. A database error during the lookup also leaves the
  // verdict at Unknown but fills in the SQL state, and so falls through to the failure answer
  // below.
  if (verdict == Verdict::Unknown && failure.sqlState.empty()) {
    return sendAuthError(response, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  }
  if (!done) return sendDatabaseFailure(response, failure);
  sendJson(response, 200, session);
}

// The caller of a user-level Auth request, or the answer Supabase Auth gives for a missing or bad token.
bool requireCaller(Services& services, const httplib::Request& request, httplib::Response& response,
                   Caller& caller) {
  TokenCheck check = services.gateway.callerOf(request);
  if (check.valid) {
    caller = check.caller;
    return true;
  }
  // A missing token is answered with 401, and an expired or invalid one with 403. In each case the
  // response is complete, so a caller that gets false just returns.
  switch (check.problem) {
    case TokenProblem::Missing:
      sendAuthError(response, 401, "no_authorization", "This endpoint requires a valid Bearer token");
      break;
    case TokenProblem::Expired:
      sendAuthError(response, 403, "bad_jwt",
                    "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired");
      break;
    case TokenProblem::Invalid:
      sendAuthError(response, 403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token is invalid");
      break;
  }
  return false;
}

// An access token stays correctly signed until it expires, even after its session has been ended
// by logout or by a reused refresh token. Looking up the row closes that gap. On false the answer
// has already been written, whether the session is gone or the lookup failed.
bool sessionAlive(Services& services, const Caller& caller, httplib::Response& response) {
  SqlError failure;
  bool alive = false;
  bool read = services.database.transaction(
      [&](Connection& connection) {
        SqlResult row = connection.exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                                        {caller.sessionId, caller.userId});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        alive = !row.rows().empty();
        return true;
      },
      failure);
  if (!read) {
    sendDatabaseFailure(response, failure);
    return false;
  }
  if (!alive) {
    sendAuthError(response, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
  }
  return alive;
}

void currentUser(Services& services, const httplib::Request& request, httplib::Response& response) {
  Caller caller;
  // The order matters: sessionAlive needs the ids that requireCaller fills in. Whichever check
  // fails has written its own answer.
  if (!requireCaller(services, request, response, caller) || !sessionAlive(services, caller, response)) return;
  SqlError failure;
  std::string user;
  bool read = services.database.transaction(
      [&](Connection& connection) {
        SqlResult row = connection.exec(kUserJson, {caller.userId});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        user = row.scalar();
        return true;
      },
      failure);
  if (!read) return sendDatabaseFailure(response, failure);
  // The session may pass its check and the user still be missing, because the two are read in
  // separate transactions.
  if (user.empty()) return sendAuthError(response, 404, "user_not_found", "User from sub claim in JWT does not exist");
  sendJsonText(response, 200, user);
}

// Changes only the fields present in the body. All of them are validated before the update runs,
// so a bad field means that nothing is changed.
void updateUser(Services& services, const httplib::Request& request, httplib::Response& response) {
  Caller caller;
  if (!requireCaller(services, request, response, caller)) return;
  nlohmann::json body = parseObject(request.body);
  if (body.is_discarded()) return sendBadJson(response);

  // A value left unset reaches the statement as null, where coalesce and the case expression keep
  // the stored column.
  SqlValue email;
  SqlValue passwordHash;
  SqlValue metadata;
  if (body.contains("email")) {
    std::string text;
    if (!stringField(body, "email", text) || !validEmail(text)) {
      return sendAuthError(response, 400, "validation_failed", "Unable to validate email address: invalid format");
    }
    email = varlune::text::asciiLower(text);
  }
  if (body.contains("password")) {
    std::string text;
    if (!stringField(body, "password", text) || text.size() < kMinimumPasswordLength) {
      return sendWeakPassword(response, "Password should be at least 6 characters.");
    }
    if (text.size() > kMaximumPasswordLength) {
      return sendWeakPassword(response, "Password is too long.");
    }
    // Checked ahead of the hash so that an ended session doesn't cost one. The transaction below
    // checks again, because the session may end while the hash is being computed.
    if (!sessionAlive(services, caller, response)) return;
    passwordHash = hashWithLimit(services, text);
    if (passwordHash->empty()) {
      return sendAuthError(response, 500, "unexpected_failure", "Unexpected failure, please try again");
    }
  }
  if (body.contains("data")) {
    if (!body["data"].is_object()) {
      return sendAuthError(response, 400, "validation_failed", "data must be an object");
    }
    metadata = body["data"].dump();
  }

  SqlError failure;
  bool sessionEnded = false;
  bool emailTaken = false;
  std::string user;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        // For a request without a password this is the only session check. It shares the
        // transaction with the update it guards.
        SqlResult session = connection.exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                                            {caller.sessionId, caller.userId});
        if (!session.success()) {
          failure = session.error();
          return false;
        }
        if (session.rows().empty()) {
          sessionEnded = true;
          return false;
        }
        // Keys set to null in "data" are removed from the metadata, the others replace or join it.
        SqlResult updated = connection.exec(
            "update auth.users set email = coalesce($2, email), encrypted_password = coalesce($3, "
            "encrypted_password), raw_user_meta_data = case when $4::jsonb is null then raw_user_meta_data "
            "else jsonb_strip_nulls(raw_user_meta_data || $4::jsonb) end, updated_at = now() where id = $1::uuid",
            {caller.userId, email, passwordHash, metadata});
        if (!updated.success()) {
          // 23505 is PostgreSQL's unique_violation, read here as the new address belonging to
          // another account. failure is filled in as well, which is why emailTaken is tested
          // before done.
          emailTaken = updated.error().sqlState == "23505";
          failure = updated.error();
          return false;
        }
        SqlResult row = connection.exec(kUserJson, {caller.userId});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        user = row.scalar();
        return true;
      },
      failure);
  // Both flags go with a callback that returned false, so they are answered before the general
  // database failure.
  if (sessionEnded) {
    return sendAuthError(response, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
  }
  if (emailTaken) {
    return sendAuthError(response, 422, "email_exists", "A user with this email address has already been registered");
  }
  if (!done) return sendDatabaseFailure(response, failure);
  sendJsonText(response, 200, user);
}

// With sessions A, B and C and a token from A, "global" deletes all three, "local" deletes A, and
// "others" deletes B and C. Deleting nothing is also a success, so repeating a logout while the
// access token is still valid gets the same 204.
void logOut(Services& services, const httplib::Request& request, httplib::Response& response) {
  Caller caller;
  if (!requireCaller(services, request, response, caller)) return;
  std::string scope = request.has_param("scope") ? request.get_param_value("scope") : "global";
  std::string sql;
  if (scope == "global") {
    // The same two parameters are bound whichever statement is chosen. The test on $2 changes
    // nothing for a caller with a session id; it is there so that this statement refers to both.
    sql = "delete from auth.sessions where user_id = $1::uuid and $2::uuid is not null";
  } else if (scope == "local") {
    sql = "delete from auth.sessions where user_id = $1::uuid and id = $2::uuid";
  } else if (scope == "others") {
    sql = "delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid";
  } else {
    return sendAuthError(response, 400, "validation_failed", "Unsupported logout scope");
  }
  SqlError failure;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        SqlResult deleted = connection.exec(sql, {caller.userId, caller.sessionId});
        if (!deleted.success()) {
          failure = deleted.error();
          return false;
        }
        return true;
      },
      failure);
  if (!done) return sendDatabaseFailure(response, failure);
  response.status = 204;
}

void sendUser(Services& services, const std::string& userId, httplib::Response& response) {
  SqlError failure;
  std::string user;
  bool read = services.database.transaction(
      [&](Connection& connection) {
        SqlResult row = connection.exec(kUserJson, {userId});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        user = row.scalar();
        return true;
      },
      failure);
  if (!read) return sendDatabaseFailure(response, failure);
  sendJsonText(response, 200, user);
}

// Creates a recovery link for a known address. The password isn't touched here: the link gives a
// session through verify, and updateUser can then set a new password.
void recover(Services& services, const httplib::Request& request, httplib::Response& response) {
  nlohmann::json body = parseObject(request.body);
  std::string email;
  if (body.is_discarded()) return sendBadJson(response);
  if (!stringField(body, "email", email) || !validEmail(email)) {
    return sendAuthError(response, 400, "validation_failed", "Unable to validate email address: invalid format");
  }
  SqlError failure;
  std::string token;
  bool known = false;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        SqlResult row = connection.exec("select id::text from auth.users where lower(email) = $1", {varlune::text::asciiLower(email)});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        // Returns true with known left false, because returning false would be answered as a
        // database failure and would set unknown addresses apart.
        if (row.rows().empty()) return true;
        known = true;
        return createLinkToken(connection, row.scalar(), "recovery", token, failure);
      },
      failure);
  if (!done) return sendDatabaseFailure(response, failure);
  // The same answer whether or not the address has an account: no one learns who has one.
  if (known) mailLink(services, email, "recovery", token, request.get_param_value("redirect_to"));
  sendJson(response, 200, nlohmann::json::object());
}

// The link from an email, opened in a browser: spends the token and goes back to the program with a session in
// the fragment, or with the error there.
void verify(Services& services, const httplib::Request& request, httplib::Response& response) {
  const std::string token = request.get_param_value("token");
  const std::string kind = request.get_param_value("type");
  // Filtered again although mailLink has already done so, because this value comes from the query
  // string of the opened link, not from storage.
  const std::string target = safeRedirect(services, request.get_param_value("redirect_to"));
  SqlError failure;
  nlohmann::json session;
  bool valid = false;
  bool done = services.database.transaction(
      [&](Connection& connection) {
        // The row must match the link's kind, be unused and be less than an hour old: a link made
        // at 12:00 works at 12:59 but not at 13:00. "for update" makes two openings of the same
        // link take turns, so that it is spent once.
        SqlResult row = connection.exec(
            "select user_id::text from auth.one_time_tokens where token_hash = $1 and kind = $2 and used_at is null "
            "and created_at > now() - $3::interval for update",
            {crypto::sha256Hex(token), kind, kLinkLifetime});
        if (!row.success()) {
          failure = row.error();
          return false;
        }
        // An unknown, spent or expired link isn't a database failure. The callback succeeds with
        // valid still false, and the browser is sent back with the error in the fragment.
        if (row.rows().empty()) return true;
        const std::string userId = row.scalar();
        SqlResult spent = connection.exec("update auth.one_time_tokens set used_at = now() where token_hash = $1",
                                          {crypto::sha256Hex(token)});
        // Applies to recovery links too, since opening one also shows that the address receives
        // mail. The coalesce keeps the time of the first confirmation.
        SqlResult confirmed = connection.exec(
            "update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), "
            "last_sign_in_at = now() where id = $1::uuid",
            {userId});
        if (!spent.success() || !confirmed.success()) {
          // If the first statement failed, PostgreSQL refuses the second one in the same
          // transaction, so the first error is preferred as the real cause.
          failure = spent.success() ? confirmed.error() : spent.error();
          return false;
        }
        valid = true;
        return issueSession(services, connection, userId, {}, session, failure);
      },
      failure);
  if (!done) return sendDatabaseFailure(response, failure);
  std::string location = target;
  if (valid) {
    // Browsers don't send the fragment to a server, so the tokens stay out of the request for the
    // target page. safeRedirect lets no '#' through, so this one starts the fragment.
    location += "#access_token=" + session["access_token"].get<std::string>() +
                "&expires_at=" + std::to_string(session["expires_at"].get<long long>()) +
                "&expires_in=" + std::to_string(session["expires_in"].get<long long>()) +
                "&refresh_token=" + session["refresh_token"].get<std::string>() + "&token_type=bearer&type=" +
                encoding::percentEncode(kind);
  } else {
    location += "#error=access_denied&error_code=otp_expired&error_description=" +
                encoding::percentEncode("Email link is invalid or has expired");
  }
  // 303 makes the browser fetch the target with a GET.
  response.status = 303;
  response.set_header("Location", location);
}

}  // namespace

// The handlers keep a reference to services, so it has to outlive the server. Apart from verify,
// each one passes gateway.admit first and does nothing more when that returns false.
void registerAuthRoutes(httplib::Server& server, Services& services) {
  server.Get("/auth/v1/health", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) {
      sendJson(response, 200, {{"version", "varlune-cloud"}, {"name", "GoTrue"}, {"description", "stand-in"}});
    }
  });
  server.Post("/auth/v1/recover", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) recover(services, request, response);
  });
  // Doesn't call gateway.admit: the link is opened from an email in a browser and carries only
  // token, type and redirect_to. The one-time token is what authorizes it.
  server.Get("/auth/v1/verify", [&services](const httplib::Request& request, httplib::Response& response) {
    verify(services, request, response);
  });
  server.Post("/auth/v1/signup", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) signUp(services, request, response);
  });
  // One path serves both grants, chosen by the grant_type query parameter, while the credentials
  // come in the JSON body. The body is parsed first, so unreadable JSON is reported even when the
  // grant type is unsupported too.
  server.Post("/auth/v1/token", [&services](const httplib::Request& request, httplib::Response& response) {
    if (!services.gateway.admit(request, response)) return;
    nlohmann::json body = parseObject(request.body);
    if (body.is_discarded()) return sendBadJson(response);
    std::string grant = request.get_param_value("grant_type");
    if (grant == "password") return passwordGrant(services, body, response);
    if (grant == "refresh_token") return refreshGrant(services, body, response);
    sendAuthError(response, 400, "unsupported_grant_type", "unsupported_grant_type");
  });
  server.Get("/auth/v1/user", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) currentUser(services, request, response);
  });
  server.Put("/auth/v1/user", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) updateUser(services, request, response);
  });
  server.Post("/auth/v1/logout", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) logOut(services, request, response);
  });
}

}  // namespace varlune::cloud
