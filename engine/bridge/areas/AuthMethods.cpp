// `auth.*` and `connection.*`: the account and the connection state. Until a backend is set every account call
// answers "Supabase not configured" and the writer is the anonymous user.
#include "engine/bridge/RegisterMethods.hpp"

#include <ctime>
#include <string>

namespace varlune::bridge {
namespace {

constexpr const char* kNotConfigured = "Supabase not configured";

// A refusal is a normal result whose success is false, so the interface finds the reason in result
// and not in the answer's error.
Json notConfigured() { return Json{{"success", false}, {"error", kNotConfigured}}; }

// Builds the guest user around the workspace's anonymous id. When the data cannot be opened or the
// id cannot be read, the call itself fails; no user is returned without an id.
Result<Json> anonymousState(app::AppServices& services) {
  auto data = services.data();
  if (!data) return Result<Json>::failure(data.error());
  auto id = data.value()->workspace.anonymousUserId();
  if (!id) return Result<Json>::failure(id.error());
  // Both stamps are the moment of this call in UTC, so they change from one call to the next and
  // do not tell when the id was created.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The format fills 24 characters, its milliseconds fixed at 000, and the closing zero makes 25
  // of the 32 bytes.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  Json user{{"id", id.value()}, {"email", ""}, {"name", "Guest"}, {"createdAt", stamp}, {"updatedAt", stamp}};
  return Json{{"user", user}, {"isAuthenticated", false}, {"fromCache", false}, {"configured", false}};
}

}  // namespace

void registerAuthMethods(MethodTable& table, EngineContext&, app::AppServices& services) {
  // Captures services by reference, so they must outlive the table.
  const auto current = [&services](const Json&) { return anonymousState(services); };
  // Reads no parameters, but the declared lists still count: a sign-in without a password is
  // answered with invalid_params before this refusal is reached.
  const auto refuse = [](const Json&) -> Result<Json> { return notConfigured(); };
  const std::vector<Param> none;
  table.addSync("auth.initialize", none, current);
  table.addSync("auth.currentUser", none, current);
  table.addSync("auth.signIn", {{"email", ParamType::String}, {"password", ParamType::String}}, refuse);
  table.addSync("auth.signUp",
                {{"email", ParamType::String}, {"password", ParamType::String}, {"name", ParamType::String, false},
                 {"origin", ParamType::String, false}},
                refuse);
  table.addSync("auth.signOut", none, refuse);
  table.addSync("auth.updateProfile", {{"name", ParamType::String, false}, {"avatarUrl", ParamType::String, false}},
                refuse);
  table.addSync("auth.changePassword",
                {{"currentPassword", ParamType::String}, {"newPassword", ParamType::String},
                 {"confirmPassword", ParamType::String}},
                refuse);
  table.addSync("auth.changeEmail", {{"email", ParamType::String}, {"currentPassword", ParamType::String}}, refuse);
  table.addSync("auth.requestPasswordReset", {{"email", ParamType::String}, {"origin", ParamType::String, false}},
                refuse);
  table.addSync("auth.completeCallback", {{"query", ParamType::String}, {"fragment", ParamType::String}}, refuse);
  table.addSync("auth.updatePassword", {{"password", ParamType::String}}, refuse);
  // Both connection methods answer from constants and try no network.
  table.addSync("connection.state", none, [](const Json&) -> Result<Json> { return Json{{"state", "offline"}}; });
  table.addSync("connection.check", none,
                [](const Json&) -> Result<Json> { return Json{{"reachable", false}, {"state", "offline"}}; });
}

}  // namespace varlune::bridge
