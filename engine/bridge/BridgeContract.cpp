/*
 * Turns the contract's JSON description into tables of methods and events, then holds answers and
 * event data to the types written there. Within each file parse() takes the types before the
 * methods, because a method may name a type as its parameter list, and it stops at the first
 * failure. References between types are settled once, after the last file, so a type may use one
 * that a later file declares. From then on the tables are only read: bridgeContract() shares one
 * constant instance, and the check functions look up a parsed type and hand it to ContractTypes.
 */
#include "engine/bridge/BridgeContract.hpp"

#include "engine/bridge/ContractText.hpp"

#include <stdexcept>

namespace varlune::bridge {
namespace {

using Json = nlohmann::ordered_json;

// Integer and number both become number, so a type built from an integer field accepts 3.5 as well
// as 3.
const char* const kDefaultTypes[][2] = {
    {"string", "string"}, {"integer", "number"},  {"number", "number"}, {"boolean", "boolean"},
    {"object", "Record<string, unknown>"}, {"array", "unknown[]"}, {"any", "unknown"},
};

// A parameter's TypeScript type: its own, or the one its kind gives.
std::string paramTypeText(const Json& param) {
  // A written type is taken whole and nullable is not consulted; it counts only where the kind
  // gives the type, so kind "string" with nullable true becomes "string | null".
  if (param.contains("type")) return param["type"].get<std::string>();
  const std::string kind = param.value("kind", "");
  for (const auto& [name, type] : kDefaultTypes) {
    if (kind == name) return param.value("nullable", false) ? std::string(type) + " | null" : type;
  }
  return "unknown";
}

// A missing or unlisted kind comes back as a failure, since paramTypeNamed() finds nothing for it.
// With a known kind, a missing name makes at() throw instead.
Result<Param> readParam(const Json& param) {
  auto type = paramTypeNamed(param.value("kind", ""));
  if (!type) return Result<Param>::failure("parameter '" + param.value("name", "") + "' has no known kind");
  return Param{param.at("name").get<std::string>(), *type, !param.value("optional", false),
               param.value("nullable", false)};
}

// An absent key gives an empty list, which is why "typeParams" and "extends" may be left out of a
// type.
std::vector<std::string> stringList(const Json& object, const char* key) {
  std::vector<std::string> list;
  if (object.contains(key)) {
    for (const auto& item : object[key]) list.push_back(item.get<std::string>());
  }
  return list;
}

// The parser's message knows only the text and a position in it, so the file and the name are put
// in front here.
Result<TypeRef> typeOf(const std::string& text, const std::string& where) {
  auto parsed = parseType(text);
  if (!parsed) return Result<TypeRef>::failure(where + ": " + parsed.error());
  return parsed;
}

}  // namespace

// Types that do not parse, unknown kinds and repeated methods come back as failures. A required
// key that is absent, or a value of the wrong JSON type, makes the JSON library throw, and that
// passes through to the caller.
Result<BridgeContract> BridgeContract::parse(const Json& files) {
  using Failure = Result<BridgeContract>;
  BridgeContract contract;
  // Kept beside the type table because a TypeField no longer tells the kind: an integer has become
  // number there, while the parameter list still needs it.
  std::map<std::string, std::vector<Param>> namedParams;
  for (const auto& [file, description] : files.items()) {
    for (const auto& imported : description.value("imports", Json::array())) {
      for (const auto& name : imported["names"]) contract.types_.addExternal(name.get<std::string>());
    }
    for (const auto& type : description.value("types", Json::array())) {
      const std::string name = type.at("name").get<std::string>();
      const std::string where = file + ".json: " + name;
      if (type.contains("type")) {
        auto alias = typeOf(type["type"].get<std::string>(), where);
        if (!alias) return Failure::failure(alias.error());
        contract.types_.addAlias(name, stringList(type, "typeParams"), alias.value());
        continue;
      }
      std::vector<TypeField> fields;
      std::vector<Param> params;
      for (const auto& field : type.value("fields", Json::array())) {
        // A field may be written like a parameter, with a kind, or with a type alone. In a type
        // marked "params" the kind is required, as readParam() refuses a field without one.
        const std::string text = field.contains("kind") ? paramTypeText(field) : field.at("type").get<std::string>();
        auto fieldType = typeOf(text, where);
        if (!fieldType) return Failure::failure(fieldType.error());
        fields.push_back(TypeField{field.at("name").get<std::string>(), field.value("optional", false),
                                   fieldType.value()});
        if (type.value("params", false)) {
          auto param = readParam(field);
          if (!param) return Failure::failure(where + ": " + param.error());
          params.push_back(param.value());
        }
      }
      std::vector<TypeRef> parents;
      for (const auto& parent : stringList(type, "extends")) {
        auto parentType = typeOf(parent, where);
        if (!parentType) return Failure::failure(parentType.error());
        parents.push_back(parentType.value());
      }
      TypeRef otherFields;
      if (type.contains("otherFields")) {
        auto other = typeOf(type["otherFields"].get<std::string>(), where);
        if (!other) return Failure::failure(other.error());
        otherFields = other.value();
      }
      if (type.value("params", false)) namedParams[name] = params;
      contract.types_.addInterface(name, stringList(type, "typeParams"), std::move(fields), std::move(parents),
                                   std::move(otherFields));
    }
    for (const auto& area : description.value("areas", Json::array())) {
      for (const auto& method : area.at("methods")) {
        const std::string name = method.at("method").get<std::string>();
        MethodContract entry;
        const Json params = method.value("params", Json::array());
        // Either the name of a "params" type already read at this point, or the list itself; a
        // method without the key takes no parameters.
        if (params.is_string()) {
          auto found = namedParams.find(params.get<std::string>());
          if (found == namedParams.end()) {
            return Failure::failure(file + ".json: " + name + ": no parameter type '" + params.get<std::string>() +
                                    "' in the same file");
          }
          entry.params = found->second;
        } else {
          for (const auto& param : params) {
            auto read = readParam(param);
            if (!read) return Failure::failure(file + ".json: " + name + ": " + read.error());
            entry.params.push_back(read.value());
          }
        }
        entry.result = method.at("result").get<std::string>();
        auto result = typeOf(entry.result, file + ".json: " + name);
        if (!result) return Failure::failure(result.error());
        entry.resultType = result.value();
        // emplace() keeps the first entry and reports false for a second one, so a method name is
        // unique across all files and not just within its own.
        if (!contract.methods_.emplace(name, std::move(entry)).second) {
          return Failure::failure(file + ".json: method " + name + " is described twice");
        }
      }
    }
    for (const auto& event : description.value("events", Json::array())) {
      const std::string name = event.at("name").get<std::string>();
      auto data = typeOf(event.at("data").get<std::string>(), file + ".json: event " + name);
      if (!data) return Failure::failure(data.error());
      // Both maps get the same key, so checkEvent() can fetch the text with at() once it has found
      // the parsed type.
      contract.eventData_[name] = event["data"].get<std::string>();
      contract.eventTypes_[name] = data.value();
    }
  }
  if (Status complete = contract.types_.complete(); !complete) return Failure::failure(complete.error());
  return contract;
}

// The pointer leads into this contract's own map and must not outlive the contract; an unknown
// name gives null.
const MethodContract* BridgeContract::method(const std::string& name) const {
  auto found = methods_.find(name);
  return found == methods_.end() ? nullptr : &found->second;
}

Status BridgeContract::checkResult(const std::string& method, const Json& result) const {
  // The parameter hides the member function of the same name, hence the explicit this.
  const MethodContract* entry = this->method(method);
  if (!entry) return Status::failure("the contract has no method " + method);
  if (Status checked = types_.check(entry->resultType, result); !checked) {
    return Status::failure("the answer of " + method + " is not a " + entry->result + ": " + checked.error());
  }
  return ok();
}

Status BridgeContract::checkEvent(std::string_view event, const Json& data) const {
  auto found = eventTypes_.find(std::string(event));
  if (found == eventTypes_.end()) return Status::failure("the contract has no event " + std::string(event));
  if (Status checked = types_.check(found->second, data); !checked) {
    return Status::failure("the event " + std::string(event) + " is not a " + eventData_.at(found->first) + ": " +
                           checked.error());
  }
  return ok();
}

const BridgeContract& bridgeContract() {
  // The language runs this initializer once even when several threads arrive together. If it
  // throws, the next call tries again.
  static const BridgeContract contract = [] {
    auto parsed = BridgeContract::parse(Json::parse(contractText()));
    if (!parsed) throw std::logic_error("The bridge contract is broken: " + parsed.error());
    return std::move(parsed).value();
  }();
  return contract;
}

const char* manifestTypeName(ParamType type) {
  // There is no default case, so a compiler can warn when an enumerator is added without a name.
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

std::optional<ParamType> paramTypeNamed(std::string_view name) {
  // Going through manifestTypeName() keeps the two directions in step, but a new kind must also
  // join this list, or readParam() will reject it.
  for (ParamType type : {ParamType::String, ParamType::Integer, ParamType::Number, ParamType::Boolean,
                         ParamType::Object, ParamType::Array, ParamType::Any}) {
    if (name == manifestTypeName(type)) return type;
  }
  return std::nullopt;
}

}  // namespace varlune::bridge
