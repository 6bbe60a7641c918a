/*
 * Registers handlers against the bridge contract and routes each request to one of them.
 * Registration takes the parameter list from the contract and throws on a mismatch, so such
 * mistakes surface at startup. A request then passes through dispatch: its shape, method name and
 * parameters are checked in that order, and the first failure is answered directly. Past those
 * checks the answer goes through a Responder, whose shared state lets one answer out, whether it
 * comes from the handler, a later task or a caught exception.
 */
#include "engine/bridge/MethodTable.hpp"

#include "engine/common/Log.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

namespace varlune::bridge {
namespace {

// The text completes "must be ...", as in "parameter 'key' must be a string".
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

// Integer goes by how the JSON number is stored, not by its value: 3 passes as Integer and as
// Number, but 3.0 is a floating-point value and passes only as Number.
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

// Shared by all copies of a Responder, so a handler can keep a copy for later and the copies still
// give one answer between them.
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
  // exchange sets the flag and returns its old value in one step, so if two threads answer
  // together just one reads false and sends.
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

// Unknown names are looked for before missing or mistyped ones. With one required string 'key'
// declared, {"key":"x","other":1} fails on 'other', {} fails as missing 'key', and {"key":5} fails
// because 'key' must be a string.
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
    // Being optional does not allow null: an optional parameter may be left out, but an explicit
    // null passes only if it is nullable or of type Any.
    if (found->is_null() && param.nullable) continue;
    if (!hasType(*found, param.type)) {
      return Status::failure("parameter '" + param.name + "' must be " + typeName(param.type));
    }
  }
  return ok();
}

void MethodTable::add(const std::string& method, Handler handler) {
  const MethodContract* described = contract_.method(method);
  if (!described) {
    throw std::logic_error("bridge method " + method + " is not described in engine/bridge/contract");
  }
  // emplace leaves an existing entry untouched and reports false, so a second registration throws
  // and the first handler stays in place.
  if (!methods_.emplace(method, Entry{described->params, std::move(handler)}).second) {
    throw std::logic_error("bridge method registered twice: " + method);
  }
}

void MethodTable::add(const std::string& method, std::vector<Param> params, Handler handler) {
  requireContractParams(method, std::move(params));
  add(method, std::move(handler));
}

void MethodTable::addSync(const std::string& method, std::vector<Param> params, SyncHandler handler) {
  requireContractParams(method, std::move(params));
  addSync(method, std::move(handler));
}

// Both lists are copied and sorted by name, so a caller may write the parameters in any order.
void MethodTable::requireContractParams(const std::string& method, std::vector<Param> params) const {
  const MethodContract* described = contract_.method(method);
  if (!described) return;  // add() names the missing description
  std::vector<Param> declared = described->params;
  const auto byName = [](const Param& a, const Param& b) { return a.name < b.name; };
  std::sort(declared.begin(), declared.end(), byName);
  std::sort(params.begin(), params.end(), byName);
  if (declared != params) {
    throw std::logic_error("bridge method " + method + " declares other parameters than its contract");
  }
}

void MethodTable::addSync(const std::string& method, SyncHandler handler) {
  // The handler runs inside dispatch, so an exception from it is answered there as "internal",
  // while a returned failure becomes "failed".
  add(method, [handler = std::move(handler)](const Json& input, const Responder& responder) {
    Result<Json> result = handler(input);
    if (result.success()) {
      responder.resolve(std::move(result).value());
    } else {
      responder.reject(kFailed, result.error());
    }
  });
}

void MethodTable::dispatch(const Json& request, const Responder::Send& send) const {
  // The id is echoed back as it came, whatever its type. request is const, and operator[] on a
  // const object needs an existing key, hence the contains test before each access here and below.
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
  // Missing and null params both count as an empty object, so a method without required parameters
  // can be called without them.
  const Json params = request.contains("params") && !request["params"].is_null() ? request["params"] : Json::object();
  if (Status checked = checkParams(params, found->second.params); !checked) {
    send(errorAnswer(id, kInvalidParams, method + ": " + checked.error()));
    return;
  }
  Responder::Send answer = send;
  if (checking_) {
    // The wrapper may run after dispatch has returned, so it holds method and send by value; this
    // is a plain pointer, and the table has to outlive pending answers. Error answers have no
    // "result" and pass through unchanged.
    answer = [this, method, send](Json reply) {
      if (reply.contains("result")) {
        if (Status checked = contract_.checkResult(method, reply["result"]); !checked) {
          log::error("[Bridge]", "Call " + method + " broke the contract:", checked.error());
          reply = errorAnswer(reply["id"], kInternal, checked.error());
        }
      }
      send(std::move(reply));
    };
  }
  // Made outside the try so the catch blocks can answer with it. If the handler answered before
  // throwing, their reject does nothing and the first answer stands. Only exceptions thrown before
  // the handler returns arrive here; work it puts off must reject through its own copy.
  Responder responder(id, answer);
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
  // The map is ordered by name, so the list comes out sorted, and describe lists the methods in
  // the same order.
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
    // method(name) is used without a null test because add refuses names the contract does not
    // describe.
    methods.push_back(
        Json{{"method", name}, {"params", std::move(params)}, {"result", contract_.method(name)->result}});
  }
  Json events = Json::array();
  for (const auto& [name, data] : contract_.events()) events.push_back(Json{{"event", name}, {"data", data}});
  return Json{{"methods", std::move(methods)}, {"events", std::move(events)}};
}

// The counterpart of the check in add: that one stops a handler without a description, this one
// finds descriptions without a handler. It is meaningful only once registration is finished.
std::vector<std::string> MethodTable::unregistered() const {
  std::vector<std::string> missing;
  for (const auto& [name, described] : contract_.methods()) {
    if (!methods_.count(name)) missing.push_back(name);
  }
  return missing;
}

}  // namespace varlune::bridge
