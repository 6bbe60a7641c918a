// The types of the bridge contract (engine/bridge/contract/*.json) as the engine reads them, to hold its answers and
// events to what the interface is told to expect. A type is written as the interface's TypeScript writes it, in the
// small part of that language the contract uses: primitives, literals, arrays, object literals, unions,
// intersections, named interfaces (with `extends` and an index signature), generic aliases, and Array, Record,
// Partial, Omit, Exclude and keyof. A type imported from outside the contract (the document's TitlePage) is checked
// as an object.
#pragma once

#include "engine/common/Result.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::bridge {

struct TypeNode;
using TypeRef = std::shared_ptr<const TypeNode>;

struct TypeField {
  std::string name;
  bool optional = false;
  TypeRef type;
};

struct TypeNode {
  enum class Kind { Name, Literal, Array, Object, Union, Intersection, KeyOf };
  Kind kind = Kind::Name;
  std::string name;                // Name: the type's name; KeyOf: unused
  std::vector<TypeRef> arguments;  // Name: type arguments; Array/KeyOf: the element; Union/Intersection: members
  nlohmann::ordered_json literal;  // Literal
  std::vector<TypeField> fields;   // Object
  TypeRef otherFields;             // Object: the index signature's value type, when it has one
};

// Parses one type expression; the error names the position.
Result<TypeRef> parseType(std::string_view text);

class ContractTypes {
 public:
  // Declares an interface: its fields, the types it extends and the type of any other field (null: none).
  void addInterface(const std::string& name, std::vector<std::string> typeParams, std::vector<TypeField> fields,
                    std::vector<TypeRef> parents, TypeRef otherFields);
  void addAlias(const std::string& name, std::vector<std::string> typeParams, TypeRef type);
  // A type from outside the contract, checked as any object.
  void addExternal(const std::string& name);

  // Every name the declared types use is declared; the error names the first that is not.
  Status complete() const;
  // Whether value is of type; the error says where it differs ("field 'scenes'[2]: missing field 'title'").
  Status check(const TypeRef& type, const nlohmann::ordered_json& value) const;

 private:
  struct Named {
    std::vector<std::string> typeParams;  // names only
    std::vector<TypeRef> typeDefaults;    // null where a parameter has no default
    bool isInterface = false;
    bool external = false;
    std::vector<TypeField> fields;
    std::vector<TypeRef> parents;
    TypeRef otherFields;
    TypeRef alias;
  };
  struct Shape;

  static void readTypeParams(const std::vector<std::string>& declared, Named& named);
  const Named* find(const std::string& name) const;
  TypeRef resolveAlias(const TypeNode& reference, const Named& named) const;
  bool shapeOf(const TypeRef& type, Shape& shape) const;
  bool keysOf(const TypeRef& type, std::vector<std::string>& keys) const;
  std::string checkValue(const TypeRef& type, const nlohmann::ordered_json& value) const;
  std::string checkShape(const Shape& shape, const nlohmann::ordered_json& value) const;
  Status usesDeclared(const TypeRef& type, const std::vector<std::string>& typeParams) const;

  std::map<std::string, Named> named_;
};

}  // namespace varlune::bridge
