// The bridge contract: every method's parameters and result and every event's data, described once in
// engine/bridge/contract/*.json (one file per area of the interface's engine/api/, which is generated from them).
// The method table takes each method's parameters from here, so a method cannot be registered without its
// description; in checking mode (tests) every answer and event is held to its declared type as well.
#pragma once

#include "engine/bridge/ContractTypes.hpp"
#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::bridge {

enum class ParamType { String, Integer, Number, Boolean, Object, Array, Any };

struct Param {
  std::string name;
  ParamType type;
  bool required = true;
  bool nullable = false;

  bool operator==(const Param&) const = default;
};

struct MethodContract {
  std::vector<Param> params;
  std::string result;  // as the contract writes it
  TypeRef resultType;
};

class BridgeContract {
 public:
  // Reads the contract from {"<file>": <one contract file>, ...}; the error names the file and what is wrong.
  static Result<BridgeContract> parse(const nlohmann::ordered_json& files);

  const MethodContract* method(const std::string& name) const;
  const std::map<std::string, MethodContract>& methods() const { return methods_; }
  const std::map<std::string, std::string>& events() const { return eventData_; }

  Status checkResult(const std::string& method, const nlohmann::ordered_json& result) const;
  Status checkEvent(std::string_view event, const nlohmann::ordered_json& data) const;

 private:
  ContractTypes types_;
  std::map<std::string, MethodContract> methods_;
  std::map<std::string, std::string> eventData_;
  std::map<std::string, TypeRef> eventTypes_;
};

// The contract compiled into the engine, read once. A broken contract is a build fault: this throws.
const BridgeContract& bridgeContract();

// The name a parameter type has in the contract and the manifest ("string", "integer", ...), and back.
const char* manifestTypeName(ParamType type);
std::optional<ParamType> paramTypeNamed(std::string_view name);

}  // namespace varlune::bridge
