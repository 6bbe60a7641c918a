/*
 * Serves three database functions and the profile row over HTTP. A handler runs only after the
 * gateway admits the request; it settles who is calling, checks the input, binds the values and
 * hands one statement to runAsCaller, which turns the outcome into the answer. The SQL text is
 * fixed here, and what the client sends travels as bound parameters. requireCaller and
 * profileFilter write the error answer themselves before returning false, so a handler must then
 * return without touching the response.
 */
#include "cloud/standin/RestRoutes.hpp"

#include <set>

#include "cloud/standin/Replies.hpp"
#include "engine/common/Log.hpp"

namespace varlune::cloud {
namespace {

constexpr const char* kPrefix = "[REST]";

// A function the stand-in exposes: its parameters (all required) and the statement that calls it with them bound.
// Arrays of ids travel as JSON and are unpacked in SQL.
struct RpcFunction {
  // Compared as a whole with the keys of the request body, so a name added here must also get its
  // value bound in callFunction.
  std::set<std::string> parameters;
  const char* statement;
};

// Built on the first call and read-only afterwards, so request threads can share it. A function
// that is not in this table cannot be called. Its $1 and $2 must match the order in which
// callFunction appends the values.
const std::map<std::string, RpcFunction>& rpcFunctions() {
  static const std::map<std::string, RpcFunction> functions = {
      {"bulk_upsert_with_conflict_resolution",
       {{"p_table_name", "p_data"},
        "select public.bulk_upsert_with_conflict_resolution(p_table_name => $1, p_data => $2::jsonb)::text"}},
      {"bulk_delete",
       {{"p_table_name", "p_ids"},
        "select public.bulk_delete(p_table_name => $1, "
        "p_ids => array(select jsonb_array_elements_text($2::jsonb)))::text"}},
      {"get_changes_since",
       {{"p_user_id", "p_since_timestamp"},
        "select public.get_changes_since(p_user_id => $1::uuid, p_since_timestamp => $2::timestamptz)::text"}},
  };
  return functions;
}

// The caller of a data request, or PostgREST's answer for an anonymous, bad or expired token.
bool requireCaller(Services& services, const httplib::Request& request, httplib::Response& response,
                   Caller& caller, const std::string& what) {
  TokenCheck check = services.gateway.callerOf(request);
  if (check.valid) {
    caller = check.caller;
    return true;
  }
  switch (check.problem) {
    case TokenProblem::Missing:
      sendRestError(response, 401, "42501", "permission denied for " + what);
      break;
    case TokenProblem::Expired:
      sendRestError(response, 401, "PGRST303", "JWT expired");
      break;
    case TokenProblem::Invalid:
      sendRestError(response, 401, "PGRST301", "JWSError JWSInvalidSignature");
      break;
  }
  return false;
}

// Runs one statement as the caller and answers its single text value, or the error.
void runAsCaller(Services& services, const Caller& caller, const std::string& statement,
                 const std::vector<SqlValue>& parameters, httplib::Response& response, int successStatus) {
  SqlError failure;
  std::string answer;
  bool statementFailed = false;
  Database::CallOutcome outcome = services.database.asCaller(
      caller,
      [&](Connection& connection) {
        SqlResult result = connection.exec(statement, parameters);
        if (!result.success()) {
          failure = result.error();
          statementFailed = true;
          // The false result tells asCaller that the work failed; the flag and the copied error
          // keep the reason for the answer below.
          return false;
        }
        answer = result.scalar();
        return true;
      },
      failure);
  if (outcome == Database::CallOutcome::SessionEnded) {
    return sendRestError(response, 401, "PGRST301", "Session has ended");
  }
  if (outcome == Database::CallOutcome::Failed || statementFailed) {
    // An ordinary statement error, such as a duplicate key, is the client's to read and is not
    // logged. Trouble outside the statement and connection errors (class 08) are logged, because
    // for class 08 the client gets only a general message.
    if (!statementFailed || failure.sqlState.rfind("08", 0) == 0) {
      log::error(kPrefix, "Database failure:", failure.message);
    }
    return sendSqlError(response, failure);
  }
  // A 204 answer carries no body, so the statement's text is dropped.
  if (successStatus == 204) {
    response.status = 204;
    return;
  }
  // An empty scalar would make an empty body, which is not JSON, so it is answered as null.
  sendJsonText(response, successStatus, answer.empty() ? "null" : answer);
}

void callFunction(Services& services, const httplib::Request& request, httplib::Response& response) {
  // The route's pattern lets only letters, digits and underscores into this capture.
  std::string name = request.matches[1];
  auto function = rpcFunctions().find(name);
  if (function == rpcFunctions().end()) {
    // The name is looked up before the token, so an unknown function answers 404 to anonymous
    // callers too. The cut at 100 characters keeps a long path from being echoed in full.
    return sendRestError(response, 404, "PGRST202",
                         "Could not find the function public." + name.substr(0, 100) + " in the schema cache");
  }
  Caller caller;
  if (!requireCaller(services, request, response, caller, "function " + name)) return;

  nlohmann::json body = parseObject(request.body);
  if (body.is_discarded()) {
    return sendRestError(response, 400, "PGRST102", "Empty or invalid json");
  }
  std::set<std::string> given;
  for (auto it = body.begin(); it != body.end(); ++it) given.insert(it.key());
  // A missing key and an extra key are both refused: for bulk_delete, {"p_ids"} alone fails, and
  // so does a body with a third key. Past this point every expected key exists, so the body[...]
  // lookups below find real values and do not insert nulls.
  if (given != function->second.parameters) {
    return sendRestError(response, 404, "PGRST202",
                         "Could not find the function public." + name + " with the given parameters in the schema cache");
  }

  // The order of the emplace_back calls is the order of $1 and $2 in the statement.
  std::vector<SqlValue> parameters;
  if (name == "bulk_upsert_with_conflict_resolution" || name == "bulk_delete") {
    if (!body["p_table_name"].is_string()) {
      return sendRestError(response, 400, "22023", "p_table_name must be a text");
    }
    parameters.emplace_back(body["p_table_name"].get<std::string>());
    // A reference into body, not a copy. p_data is passed on whatever its JSON type, while p_ids
    // must be an array of strings because the SQL unpacks its elements as text.
    const nlohmann::json& second = name == "bulk_delete" ? body["p_ids"] : body["p_data"];
    if (name == "bulk_delete") {
      if (!second.is_array()) return sendRestError(response, 400, "22023", "p_ids must be an array of ids");
      for (const nlohmann::json& id : second) {
        if (!id.is_string()) return sendRestError(response, 400, "22023", "p_ids must be an array of ids");
      }
    }
    // The value goes back to JSON text for the ::jsonb cast: two ids become the single parameter
    // ["a","b"].
    parameters.emplace_back(second.dump());
  } else {
    if (!body["p_user_id"].is_string()) {
      return sendRestError(response, 400, "22023", "p_user_id must be a text");
    }
    const nlohmann::json& since = body["p_since_timestamp"];
    if (!since.is_string() && !since.is_null()) {
      return sendRestError(response, 400, "22023", "p_since_timestamp must be a time in ISO 8601 form");
    }
    parameters.emplace_back(body["p_user_id"].get<std::string>());
    // A JSON null is bound as a default SqlValue, not as the text "null", which the timestamptz
    // cast would reject.
    parameters.emplace_back(since.is_null() ? SqlValue() : SqlValue(since.get<std::string>()));
  }
  runAsCaller(services, caller, function->second.statement, parameters, response, 200);
}

// The "id=eq.<value>" filter, the only one the profile routes take.
// Only the query string counts: a form-encoded body must not be read as filters.
bool profileFilter(const httplib::Request& request, httplib::Response& response, std::string& id) {
  httplib::Params query;
  std::size_t mark = request.target.find('?');
  if (mark != std::string::npos) {
    httplib::detail::parse_query_text(request.target.substr(mark + 1), query);
  }
  for (const auto& [key, value] : query) {
    // Only the first id filter is taken. In "id=eq.a&id=eq.b" the second finds id already set,
    // drops to the next branch and is refused. "select" is accepted but has no effect, as the
    // columns are fixed.
    if (key == "id" && value.rfind("eq.", 0) == 0 && id.empty()) {
      id = value.substr(3);
    } else if (key != "select") {
      sendRestError(response, 400, "PGRST100", "Only an id=eq.<id> filter is supported on profiles");
      return false;
    }
  }
  // Also catches "id=eq." with nothing after it, which leaves id empty.
  if (id.empty()) {
    sendRestError(response, 400, "PGRST100", "An id=eq.<id> filter is required");
    return false;
  }
  return true;
}

// json_agg over no rows gives NULL, so coalesce turns an unmatched id into an empty array.
constexpr const char* kProfileRow =
    "coalesce((select json_agg(json_build_object('id', p.id, 'name', p.name, 'avatar_url', p.avatar_url, "
    "'created_at', p.created_at, 'updated_at', p.updated_at)) from public.profiles p where p.id = $1::uuid), "
    "'[]')::text";

void updateProfile(Services& services, const httplib::Request& request, httplib::Response& response) {
  Caller caller;
  if (!requireCaller(services, request, response, caller, "table profiles")) return;
  std::string id;
  if (!profileFilter(request, response, id)) return;
  nlohmann::json body = parseObject(request.body);
  if (body.is_discarded()) {
    return sendRestError(response, 400, "PGRST102", "Empty or invalid json");
  }
  static const std::set<std::string> columns = {"name", "avatar_url", "updated_at"};
  // $1 is the id; each column then adds a flag and a value, giving name $2 and $3, avatar_url $4
  // and $5, updated_at $6 and $7. The loop's order must stay in step with the statement below.
  std::vector<SqlValue> parameters = {id};
  for (const char* column : {"name", "avatar_url", "updated_at"}) {
    bool given = body.contains(column);
    if (given && !body[column].is_string() && !body[column].is_null()) {
      return sendRestError(response, 400, "22023", std::string(column) + " must be a text");
    }
    // The flag tells an absent key from an explicit null: {"name": null} binds "t" and no value,
    // which clears the name, while {} binds "f" and the old name stays.
    parameters.emplace_back(given ? "t" : "f");
    parameters.emplace_back(given && body[column].is_string() ? SqlValue(body[column].get<std::string>())
                                                              : SqlValue());
  }
  // Unknown columns are refused before anything runs, so a misspelt key cannot pass as a
  // successful update.
  for (auto it = body.begin(); it != body.end(); ++it) {
    if (!columns.count(it.key())) {
      return sendRestError(response, 400, "PGRST204",
                           "Could not find the '" + it.key().substr(0, 100) + "' column of 'profiles' in the schema cache");
    }
  }
  bool representation = request.get_header_value("Prefer").find("return=representation") != std::string::npos;
  // The update and the reading of its result are one statement, so the answer shows the row just
  // written. A null updated_at becomes now(). An id that matches no row is no error: the array is
  // empty and the status stays 200 or 204.
  std::string statement =
      "with changed as (update public.profiles set "
      "name = case when $2::boolean then $3 else name end, "
      "avatar_url = case when $4::boolean then $5 else avatar_url end, "
      "updated_at = case when $6::boolean then coalesce($7::timestamptz, now()) else updated_at end "
      "where id = $1::uuid returning id, name, avatar_url, created_at, updated_at) "
      "select coalesce(json_agg(changed), '[]')::text from changed";
  runAsCaller(services, caller, statement, parameters, response, representation ? 200 : 204);
}

void readProfile(Services& services, const httplib::Request& request, httplib::Response& response) {
  Caller caller;
  if (!requireCaller(services, request, response, caller, "table profiles")) return;
  std::string id;
  if (!profileFilter(request, response, id)) return;
  runAsCaller(services, caller, std::string("select ") + kProfileRow, {id}, response, 200);
}

}  // namespace

// The handlers keep a reference to services, so it must outlive the server.
void registerRestRoutes(httplib::Server& server, Services& services) {
  server.Post(R"(/rest/v1/rpc/([A-Za-z0-9_]+))",
              [&services](const httplib::Request& request, httplib::Response& response) {
                if (services.gateway.admit(request, response)) callFunction(services, request, response);
              });
  server.Patch("/rest/v1/profiles", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) updateProfile(services, request, response);
  });
  server.Get("/rest/v1/profiles", [&services](const httplib::Request& request, httplib::Response& response) {
    if (services.gateway.admit(request, response)) readProfile(services, request, response);
  });
}

}  // namespace varlune::cloud
