/*
 * Checks each call against the parameters its method declared, runs the handler, and sees that a
 * call is answered at most once. A request passes through dispatch, which refuses a malformed
 * call, an unknown method or bad parameters directly through send. Only a call that passes gets a
 * Responder, whose copies share one answered flag, so a handler may keep a copy and answer after
 * dispatch has returned. Methods must be added before they are dispatched, and the same
 * declarations that guard calls also feed the manifest.
 */
#include "engine/bridge/MethodTable.hpp"

#include "engine/common/Log.hpp"

#include <atomic>
#include <exception>
#include <stdexcept>

namespace varlune::bridge {
namespace {

// Each phrase carries its article because it completes the "must be ..." message in checkParams.
const char* typeName(ParamType type) {
  switch (type) {
    case ParamType::String: return "a string";
    case ParamType::Integer: return "an integer";
    case ParamType::Number: return "a number";
    case ParamType::Boolean: return "a boolean";
    case ParamType::Object: return "an object";
    case ParamType::Array: return "an array";
    case ParamType::Any: return "a value";
  }
  return "a value";
}

// Integer looks at how the JSON number is stored, not at its value: 3 passes as Integer and as
// Number, while 3.0 passes only as Number.
bool hasType(const Json& value, ParamType type) {
  switch (type) {
    case ParamType::String: return value.is_string();
    case ParamType::Integer: return value.is_number_integer();
    case ParamType::Number: return value.is_number();
    case ParamType::Boolean: return value.is_boolean();
    case ParamType::Object: return value.is_object();
    case ParamType::Array: return value.is_array();
    case ParamType::Any: return true;
  }
  return false;
}

Json errorAnswer(const Json& id, const std::string& code, const std::string& message) {
  Json answer;
  answer["id"] = id;
  answer["error"] = Json{{"code", code}, {"message", message}};
  return answer;
}

}  // namespace

// Held through a shared pointer, so the id and send live as long as the last copy of the
// Responder.
struct Responder::State {
  Json id;
  Send send;
  std::atomic<bool> answered{false};
};

Responder::Responder(Json id, Send send) : state_(std::make_shared<State>()) {
  state_->id = std::move(id);
  state_->send = std::move(send);
}

void Responder::resolve(Json result) const {
  // The exchange hands false to the first caller alone, even when two threads answer together;
  // later answers are dropped silently.
  if (state_->answered.exchange(true)) return;
  Json answer;
  answer["id"] = state_->id;
  answer["result"] = std::move(result);
  state_->send(std::move(answer));
}

void Responder::reject(const std::string& code, const std::string& message) const {
  if (state_->answered.exchange(true)) return;
  state_->send(errorAnswer(state_->id, code, message));
}

// Undeclared keys are looked for first, so with only "id" declared and required, {"x": 1} reports
// the unknown 'x' and not the missing 'id'. The first problem found ends the check.
Status checkParams(const Json& params, const std::vector<Param>& declared) {
  if (!params.is_object()) return Status::failure("params must be an object");
  for (const auto& [key, value] : params.items()) {
    bool known = false;
    for (const auto& param : declared) known = known || param.name == key;
    if (!known) return Status::failure("unknown parameter '" + key + "'");
  }
  for (const auto& param : declared) {
    auto found = params.find(param.name);
    if (found == params.end()) {
      if (param.required) return Status::failure("missing parameter '" + param.name + "'");
      continue;
    }
    // Required and nullable are separate: a required nullable parameter must be present but may be
    // null. A null for a parameter that is not nullable falls through to the type check, which
    // only Any accepts.
    if (found->is_null() && param.nullable) continue;
    if (!hasType(*found, param.type)) {
      return Status::failure("parameter '" + param.name + "' must be " + typeName(param.type));
    }
  }
  return ok();
}

void MethodTable::add(const std::string& method, std::vector<Param> params, Handler handler) {
  // emplace leaves an existing entry untouched and reports false, so a duplicate name throws and
  // the first handler stays in place.
  if (!methods_.emplace(method, Entry{std::move(params), std::move(handler)}).second) {
    throw std::logic_error("bridge method registered twice: " + method);
  }
}

void MethodTable::addSync(const std::string& method, std::vector<Param> params, SyncHandler handler) {
  // Wraps the handler so that its returned failure is answered with kFailed, whereas an exception
  // passes through to dispatch and becomes kInternal.
  add(method, std::move(params), [handler = std::move(handler)](const Json& input, const Responder& responder) {
    Result<Json> result = handler(input);
    if (result.success()) {
      responder.resolve(std::move(result).value());
    } else {
      responder.reject(kFailed, result.error());
    }
  });
}

void MethodTable::dispatch(const Json& request, const Responder::Send& send) const {
  // Read before any check, so that even a refused call carries its id back; a request that is not
  // an object gets null.
  const Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) {
    send(errorAnswer(id, kInvalidParams, "a call needs a method name"));
    return;
  }
  const std::string method = request["method"].get<std::string>();
  auto found = methods_.find(method);
  if (found == methods_.end()) {
    send(errorAnswer(id, kUnknownMethod, "unknown method '" + method + "'"));
    return;
  }
  // Absent and null params both count as an empty object, so a method without required parameters
  // can be called without them.
  const Json params = request.contains("params") && !request["params"].is_null() ? request["params"] : Json::object();
  if (Status checked = checkParams(params, found->second.params); !checked) {
    send(errorAnswer(id, kInvalidParams, method + ": " + checked.error()));
    return;
  }
  Responder responder(id, send);
  // Covers only what the handler throws before it returns; work it leaves for later must reject
  // through its own copy of the responder. If the handler had already answered before throwing,
  // the reject below does nothing and the log line is the only trace.
  try {
    found->second.handler(params, responder);
  } catch (const std::exception& error) {
    log::error("[Bridge]", "Call " + method + " failed:", error.what());
    responder.reject(kInternal, error.what());
  } catch (...) {
    log::error("[Bridge]", "Call " + method + " failed:", "unknown exception");
    responder.reject(kInternal, "unknown exception");
  }
}

std::vector<std::string> MethodTable::names() const {
  std::vector<std::string> result;
  for (const auto& [name, entry] : methods_) result.push_back(name);
  return result;
}

Json MethodTable::describe() const {
  Json methods = Json::array();
  for (const auto& [name, entry] : methods_) {
    Json params = Json::array();
    for (const auto& param : entry.params) {
      params.push_back(Json{{"name", param.name},
                            {"type", manifestTypeName(param.type)},
                            {"required", param.required},
                            {"nullable", param.nullable}});
    }
    methods.push_back(Json{{"method", name}, {"params", std::move(params)}});
  }
  return methods;
}

const char* manifestTypeName(ParamType type) {
  switch (type) {
    case ParamType::String: return "string";
    case ParamType::Integer: return "integer";
    case ParamType::Number: return "number";
    case ParamType::Boolean: return "boolean";
    case ParamType::Object: return "object";
    case ParamType::Array: return "array";
    case ParamType::Any: return "any";
  }
  return "any";
}

}  // namespace varlune::bridge
