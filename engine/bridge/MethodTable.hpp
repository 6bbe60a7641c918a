// The one table of everything the interface may call. A call is {id, method, params}; the answer is {id, result}
// or {id, error: {code, message}}. Each method's parameters come from the bridge contract (BridgeContract.hpp) and
// are checked before its handler runs, so a handler sees only well-formed input; an unknown method or bad
// parameters change nothing. A method the contract does not describe cannot be registered.
#pragma once

#include "engine/bridge/BridgeContract.hpp"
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

  explicit MethodTable(const BridgeContract& contract = bridgeContract()) : contract_(contract) {}

  // Registers an asynchronous method with the parameters its contract declares. Registering a name twice, or a
  // name the contract does not describe, is a bug and throws.
  void add(const std::string& method, Handler handler);
  // Registers a method that answers at once: success becomes the result, failure a "failed" error.
  void addSync(const std::string& method, SyncHandler handler);
  // The same, with the parameters written out as well: they must be the contract's, or this throws.
  void add(const std::string& method, std::vector<Param> params, Handler handler);
  void addSync(const std::string& method, std::vector<Param> params, SyncHandler handler);

  // In checking mode (the tests) an answer whose result is not of the method's declared type is answered as an
  // "internal" error naming the difference, so a test of any method catches a drifting contract.
  void setChecking(bool checking) { checking_ = checking; }

  // Checks and runs one request and answers through send exactly once. Never throws.
  void dispatch(const Json& request, const Responder::Send& send) const;

  bool has(const std::string& method) const { return methods_.count(method) != 0; }
  std::vector<std::string> names() const;
  // Every method with its declared parameters and result type, by name, and every event with its data type:
  // the bridge manifest, which the interface's generated contract is checked against.
  Json describe() const;
  // The methods the contract describes that nobody registered.
  std::vector<std::string> unregistered() const;

 private:
  struct Entry {
    std::vector<Param> params;
    Handler handler;
  };
  void requireContractParams(const std::string& method, std::vector<Param> params) const;

  const BridgeContract& contract_;
  std::map<std::string, Entry> methods_;
  bool checking_ = false;
};

// Checks params against a declared list; the error names the first offending parameter.
Status checkParams(const Json& params, const std::vector<Param>& declared);

}  // namespace varlune::bridge
