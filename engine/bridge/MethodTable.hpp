// The one table of everything the interface may call. A call is {id, method, params}; the answer is {id, result}
// or {id, error: {code, message}}. Parameters are checked against the method's declared list before its handler
// runs, so a handler sees only well-formed input; an unknown method or bad parameters change nothing.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varlune::bridge {

using Json = nlohmann::ordered_json;

// Error codes of an answer.
inline constexpr const char* kUnknownMethod = "unknown_method";
inline constexpr const char* kInvalidParams = "invalid_params";
inline constexpr const char* kFailed = "failed";      // the service reported an expected failure
inline constexpr const char* kInternal = "internal";  // a bug: the handler threw

enum class ParamType { String, Integer, Number, Boolean, Object, Array, Any };

struct Param {
  std::string name;
  ParamType type;
  bool required = true;
  bool nullable = false;
};

// Delivers the answer of one call, at once or later (for example from a worker thread's result posted back to the
// loop). The first answer counts; later ones are ignored.
class Responder {
 public:
  using Send = std::function<void(Json answer)>;
  Responder(Json id, Send send);

  void resolve(Json result) const;
  void reject(const std::string& code, const std::string& message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class MethodTable {
 public:
  using Handler = std::function<void(const Json& params, const Responder& responder)>;
  using SyncHandler = std::function<Result<Json>(const Json& params)>;

  // Registers an asynchronous method. Registering a name twice is a bug and throws.
  void add(const std::string& method, std::vector<Param> params, Handler handler);
  // Registers a method that answers at once: success becomes the result, failure a "failed" error.
  void addSync(const std::string& method, std::vector<Param> params, SyncHandler handler);

  // Checks and runs one request and answers through send exactly once. Never throws.
  void dispatch(const Json& request, const Responder::Send& send) const;

  bool has(const std::string& method) const { return methods_.count(method) != 0; }
  std::vector<std::string> names() const;
  // Every method with its declared parameters, by name: what the interface's contract is checked against.
  Json describe() const;

 private:
  struct Entry {
    std::vector<Param> params;
    Handler handler;
  };
  std::map<std::string, Entry> methods_;
};

// The name a parameter type has in the method manifest ("string", "integer", ...).
const char* manifestTypeName(ParamType type);

// Checks params against a declared list; the error names the first offending parameter.
Status checkParams(const Json& params, const std::vector<Param>& declared);

}  // namespace varlune::bridge
