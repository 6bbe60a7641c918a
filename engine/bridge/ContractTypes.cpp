/*
 * Parses a subset of TypeScript's type syntax into immutable, shared trees and checks JSON values
 * against them. Named types are first collected in one table, then complete() confirms that the
 * names they use exist, and after that the table is only read. checkValue() walks type and value
 * together; for object-like types it has shapeOf() merge parents, intersections and helpers such
 * as Omit into one flat Shape, which checkShape() compares with the value. Inside these checks an
 * empty string means the value fits, and otherwise the text gains a field name or index at each
 * level on the way out.
 */
#include "engine/bridge/ContractTypes.hpp"

#include <algorithm>
#include <cctype>
#include <functional>

namespace varlune::bridge {
namespace {

using Json = nlohmann::ordered_json;

// These names need no declaration. checkValue() tests them before it looks in the table, so a
// declared type of the same name would not be reached.
const char* const kPrimitives[] = {"string", "number", "boolean", "null", "unknown", "any", "never", "undefined"};
const char* const kGenerics[] = {"Array", "Record", "Partial", "Omit", "Exclude"};

bool isPrimitive(const std::string& name) {
  return std::find(std::begin(kPrimitives), std::end(kPrimitives), name) != std::end(kPrimitives);
}
bool isGeneric(const std::string& name) {
  return std::find(std::begin(kGenerics), std::end(kGenerics), name) != std::end(kGenerics);
}

// Nodes are constant once made, so trees can share branches; a change means copying the node, as
// substitute() does.
TypeRef node(TypeNode value) { return std::make_shared<const TypeNode>(std::move(value)); }

// A recursive descent over the TypeScript type syntax the contract uses.
class TypeParser {
 public:
  explicit TypeParser(std::string_view text) : text_(text) {}

  // A complete type followed by anything else is an error too: "string]" parses as string, then
  // fails with "unexpected text" at 6.
  Result<TypeRef> parseAll() {
    TypeRef type = parseUnion();
    skipSpace();
    if (error_.empty() && at_ != text_.size()) fail("unexpected text");
    if (!error_.empty()) return Result<TypeRef>::failure(error_);
    return type;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Skips spaces even when the character does not follow, so afterwards the position is at the
  // next character that matters or at the end.
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected '") + c + "'");
  }
  // Only the first failure is kept, since later ones merely follow from it. The parsing loops stop
  // once error_ is set, and the nodes returned after that are placeholders which parseAll()
  // discards.
  void fail(const std::string& message) {
    if (error_.empty()) error_ = message + " at " + std::to_string(at_) + " in \"" + std::string(text_) + "\"";
  }
  std::string identifier() {
    skipSpace();
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    if (start == at_) fail("expected a name");
    return std::string(text_.substr(start, at_ - start));
  }

  // The loosest level: "string | number[]" is string or an array of numbers, and an array of
  // either needs parentheses.
  TypeRef parseUnion() {
    // A leading bar is allowed, as in "| 'a' | 'b'".
    take('|');
    std::vector<TypeRef> members{parseIntersection()};
    while (error_.empty() && take('|')) members.push_back(parseIntersection());
    // A single member is returned as it is, so later code meets a Union only where there are at
    // least two choices.
    if (members.size() == 1) return members.front();
    TypeNode result;
    result.kind = TypeNode::Kind::Union;
    result.arguments = std::move(members);
    return node(std::move(result));
  }

  TypeRef parseIntersection() {
    std::vector<TypeRef> members{parsePostfix()};
    while (error_.empty() && take('&')) members.push_back(parsePostfix());
    if (members.size() == 1) return members.front();
    TypeNode result;
    result.kind = TypeNode::Kind::Intersection;
    result.arguments = std::move(members);
    return node(std::move(result));
  }

  TypeRef parsePostfix() {
    TypeRef type = parsePrimary();
    while (error_.empty()) {
      skipSpace();
      // The brackets must be adjacent. Each pair wraps what was read so far, so "string[][]" is an
      // array of string arrays.
      if (at_ + 1 < text_.size() && text_[at_] == '[' && text_[at_ + 1] == ']') {
        at_ += 2;
        TypeNode array;
        array.kind = TypeNode::Kind::Array;
        array.arguments = {type};
        type = node(std::move(array));
      } else {
        break;
      }
    }
    return type;
  }

  TypeRef parsePrimary() {
    skipSpace();
    if (!error_.empty() || at_ >= text_.size()) {
      fail("expected a type");
      return node({});
    }
    const char c = text_[at_];
    if (c == '(') {
      ++at_;
      TypeRef inner = parseUnion();
      expect(')');
      return inner;
    }
    if (c == '{') return parseObject();
    if (c == '\'' || c == '"') {
      // The text runs to the next quote of the same sort; a backslash has no special meaning.
      const std::size_t end = text_.find(c, at_ + 1);
      if (end == std::string_view::npos) {
        fail("unterminated text");
        return node({});
      }
      TypeNode literal;
      literal.kind = TypeNode::Kind::Literal;
      literal.literal = std::string(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return node(std::move(literal));
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      const std::size_t start = at_++;
      while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) ++at_;
      TypeNode literal;
      literal.kind = TypeNode::Kind::Literal;
      literal.literal = std::stod(std::string(text_.substr(start, at_ - start)));
      return node(std::move(literal));
    }
    const std::string name = identifier();
    if (name == "true" || name == "false") {
      TypeNode literal;
      literal.kind = TypeNode::Kind::Literal;
      literal.literal = name == "true";
      return node(std::move(literal));
    }
    if (name == "keyof") {
      TypeNode keys;
      keys.kind = TypeNode::Kind::KeyOf;
      // Takes one primary type, so "keyof A | B" is the union of "keyof A" and B.
      keys.arguments = {parsePrimary()};
      return node(std::move(keys));
    }
    TypeNode reference;
    reference.name = name;
    if (take('<')) {
      do reference.arguments.push_back(parseUnion());
      while (error_.empty() && take(','));
      expect('>');
    }
    return node(std::move(reference));
  }

  TypeRef parseObject() {
    expect('{');
    TypeNode object;
    object.kind = TypeNode::Kind::Object;
    while (error_.empty() && !take('}')) {
      // The key's name and type are read only to get past them; the value type alone is kept.
      if (take('[')) {  // [field: string]: T
        identifier();
        expect(':');
        parseUnion();
        expect(']');
        expect(':');
        object.otherFields = parseUnion();
      } else {
        TypeField field;
        field.name = identifier();
        field.optional = take('?');
        expect(':');
        field.type = parseUnion();
        object.fields.push_back(std::move(field));
      }
      // Fields may be parted by a semicolon, a comma or nothing. These calls also skip trailing
      // spaces, so the next line recognises the end of the text and can name the missing brace.
      if (!take(';')) take(',');
      if (at_ >= text_.size()) fail("expected '}'");
    }
    return node(std::move(object));
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

// Replaces type parameters throughout a tree. A null type passes through, because otherFields is
// often absent, and only a name without arguments can be a parameter. What is put in is not
// searched again, so an argument that happens to share a parameter's name stays as given.
TypeRef substitute(const TypeRef& type, const std::map<std::string, TypeRef>& arguments) {
  if (!type) return type;
  if (type->kind == TypeNode::Kind::Name && type->arguments.empty()) {
    auto found = arguments.find(type->name);
    if (found != arguments.end()) return found->second;
  }
  TypeNode copy = *type;
  for (auto& argument : copy.arguments) argument = substitute(argument, arguments);
  for (auto& field : copy.fields) field.type = substitute(field.type, arguments);
  copy.otherFields = substitute(copy.otherFields, arguments);
  return node(std::move(copy));
}

std::string describe(const Json& value) {
  std::string text = value.dump();
  // Long values are cut to 57 characters and three dots, 60 in all, to keep nested messages
  // readable.
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

}  // namespace

Result<TypeRef> parseType(std::string_view text) { return TypeParser(text).parseAll(); }

// An object type flattened to what a value must hold. A null otherFields forbids undeclared fields
// unless anyObject is set; the declared ones are checked in either case.
struct ContractTypes::Shape {
  std::map<std::string, TypeField> fields;
  TypeRef otherFields;
  bool anyObject = false;
};

void ContractTypes::addInterface(const std::string& name, std::vector<std::string> typeParams,
                                 std::vector<TypeField> fields, std::vector<TypeRef> parents, TypeRef otherFields) {
  Named named;
  readTypeParams(typeParams, named);
  named.isInterface = true;
  named.fields = std::move(fields);
  named.parents = std::move(parents);
  named.otherFields = std::move(otherFields);
  // Assignment replaces an earlier entry, so the last registration of a name counts, whichever of
  // the add functions made it.
  named_[name] = std::move(named);
}

void ContractTypes::addAlias(const std::string& name, std::vector<std::string> typeParams, TypeRef type) {
  Named named;
  readTypeParams(typeParams, named);
  named.alias = std::move(type);
  named_[name] = std::move(named);
}

// "T = Record<never, never>": the name T, defaulting to that type.
void ContractTypes::readTypeParams(const std::vector<std::string>& declared, Named& named) {
  for (const auto& text : declared) {
    const std::size_t equals = text.find('=');
    // The name ends at the first space or equals sign, so "T = string" and "T=string" both give T,
    // and a text with neither is taken whole.
    std::string name = text.substr(0, std::min(text.find(' '), equals));
    named.typeParams.push_back(std::move(name));
    TypeRef fallback;
    if (equals != std::string::npos) {
      if (auto parsed = parseType(text.substr(equals + 1))) fallback = parsed.value();
    }
    // Pushed even when null, so that both lists keep the same length and resolveAlias() can use
    // one index for them.
    named.typeDefaults.push_back(std::move(fallback));
  }
}

void ContractTypes::addExternal(const std::string& name) {
  Named named;
  // Nothing is known of the structure of such a type, so shapeOf() lets it stand for any JSON
  // object.
  named.external = true;
  named_[name] = std::move(named);
}

const ContractTypes::Named* ContractTypes::find(const std::string& name) const {
  auto found = named_.find(name);
  return found == named_.end() ? nullptr : &found->second;
}

// The type parameters in scope count as declared. The search goes through arguments, inline fields
// and otherFields, and returns the first unknown name.
Status ContractTypes::usesDeclared(const TypeRef& type, const std::vector<std::string>& typeParams) const {
  if (!type) return ok();
  if (type->kind == TypeNode::Kind::Name && !isPrimitive(type->name) && !isGeneric(type->name) &&
      std::find(typeParams.begin(), typeParams.end(), type->name) == typeParams.end() && !find(type->name)) {
    return Status::failure("unknown type '" + type->name + "'");
  }
  for (const auto& argument : type->arguments) {
    if (Status used = usesDeclared(argument, typeParams); !used) return used;
  }
  for (const auto& field : type->fields) {
    if (Status used = usesDeclared(field.type, typeParams); !used) return used;
  }
  return usesDeclared(type->otherFields, typeParams);
}

Status ContractTypes::complete() const {
  for (const auto& [name, named] : named_) {
    std::vector<TypeRef> used = named.parents;
    // An interface has no alias and may lack otherFields; usesDeclared() accepts these nulls.
    used.push_back(named.alias);
    used.push_back(named.otherFields);
    for (const auto& field : named.fields) used.push_back(field.type);
    for (const auto& type : used) {
      if (Status declared = usesDeclared(type, named.typeParams); !declared) {
        return Status::failure(name + ": " + declared.error());
      }
    }
  }
  return ok();
}

// Opens one level only: names inside the result stay references. A type that contains itself is
// therefore followed only as deep as the checked value goes.
TypeRef ContractTypes::resolveAlias(const TypeNode& reference, const Named& named) const {
  std::map<std::string, TypeRef> arguments;
  for (std::size_t i = 0; i < named.typeParams.size(); ++i) {
    // A given argument wins over the default; with neither, the parameter's name stays in the
    // tree.
    TypeRef argument = i < reference.arguments.size() ? reference.arguments[i] : named.typeDefaults[i];
    if (argument) arguments[named.typeParams[i]] = std::move(argument);
  }
  return substitute(named.alias, arguments);
}

// Collects the field names that Omit is to drop: 'a' | 'b' yields a and b. On false the list may
// be partly filled, so the caller must not use it.
bool ContractTypes::keysOf(const TypeRef& type, std::vector<std::string>& keys) const {
  switch (type->kind) {
    case TypeNode::Kind::Literal:
      if (!type->literal.is_string()) return false;
      keys.push_back(type->literal.get<std::string>());
      return true;
    case TypeNode::Kind::Union:
      for (const auto& member : type->arguments) {
        if (!keysOf(member, keys)) return false;
      }
      return true;
    case TypeNode::Kind::KeyOf: {
      Shape shape;
      if (!shapeOf(type->arguments.front(), shape)) return false;
      // Only declared fields have names to list; otherFields adds none.
      for (const auto& [name, field] : shape.fields) keys.push_back(name);
      return true;
    }
    case TypeNode::Kind::Name: {
      const Named* named = find(type->name);
      return named && named->alias && keysOf(resolveAlias(*type, *named), keys);
    }
    default:
      return false;
  }
}

// Adds to the given shape instead of starting afresh, which is how intersections and parents are
// merged. Where two sources declare the same field, the later one replaces the earlier. False
// means the type has no single object form, as with a union, and the shape may then be half
// filled.
bool ContractTypes::shapeOf(const TypeRef& type, Shape& shape) const {
  switch (type->kind) {
    case TypeNode::Kind::Object:
      for (const auto& field : type->fields) shape.fields[field.name] = field;
      if (type->otherFields) shape.otherFields = type->otherFields;
      return true;
    case TypeNode::Kind::Intersection:
      for (const auto& member : type->arguments) {
        if (!shapeOf(member, shape)) return false;
      }
      return true;
    case TypeNode::Kind::Name:
      break;
    default:
      return false;
  }
  const std::string& name = type->name;
  if (name == "Record" && type->arguments.size() == 2) {
    // Only the value type is used: Record<string, number> declares no fields and requires a number
    // under whatever key appears.
    shape.otherFields = type->arguments[1];
    return true;
  }
  if (name == "Partial" && type->arguments.size() == 1) {
    // Built apart, so that only this type's own fields become optional and not those already
    // merged into shape.
    Shape inner;
    if (!shapeOf(type->arguments[0], inner)) return false;
    for (auto& [fieldName, field] : inner.fields) {
      field.optional = true;
      shape.fields[fieldName] = field;
    }
    if (inner.otherFields) shape.otherFields = inner.otherFields;
    shape.anyObject = shape.anyObject || inner.anyObject;
    return true;
  }
  if (name == "Omit" && type->arguments.size() == 2) {
    Shape inner;
    std::vector<std::string> keys;
    if (!shapeOf(type->arguments[0], inner) || !keysOf(type->arguments[1], keys)) return false;
    // Erasing from the separate inner shape leaves a field of the same name from another
    // intersection member in place. A key that is not there is ignored.
    for (const auto& key : keys) inner.fields.erase(key);
    for (auto& [fieldName, field] : inner.fields) shape.fields[fieldName] = field;
    if (inner.otherFields) shape.otherFields = inner.otherFields;
    shape.anyObject = shape.anyObject || inner.anyObject;
    return true;
  }
  const Named* named = find(name);
  if (!named) return false;
  if (named->external) {
    shape.anyObject = true;
    return true;
  }
  if (named->alias) return shapeOf(resolveAlias(*type, *named), shape);
  std::map<std::string, TypeRef> arguments;
  for (std::size_t i = 0; i < named->typeParams.size() && i < type->arguments.size(); ++i) {
    arguments[named->typeParams[i]] = type->arguments[i];
  }
  // Parents go first so that the interface's own fields, added below, override inherited ones.
  for (const auto& parent : named->parents) {
    if (!shapeOf(substitute(parent, arguments), shape)) return false;
  }
  for (const auto& field : named->fields) {
    shape.fields[field.name] = TypeField{field.name, field.optional, substitute(field.type, arguments)};
  }
  // Without the test, an interface that declares no otherFields would wipe out the one inherited
  // from a parent.
  if (named->otherFields) shape.otherFields = substitute(named->otherFields, arguments);
  return true;
}

std::string ContractTypes::checkShape(const Shape& shape, const Json& value) const {
  if (!value.is_object()) return "expected an object, got " + describe(value);
  for (const auto& [name, field] : shape.fields) {
    auto found = value.find(name);
    if (found == value.end()) {
      // Optional means the field may be absent. One that is present is checked even when null, so
      // null in an optional string field is an error.
      if (!field.optional) return "missing field '" + name + "'";
      continue;
    }
    if (std::string error = checkValue(field.type, *found); !error.empty()) return "field '" + name + "': " + error;
  }
  if (shape.anyObject) return {};
  for (const auto& [key, item] : value.items()) {
    if (shape.fields.count(key)) continue;
    if (!shape.otherFields) return "unexpected field '" + key + "'";
    if (std::string error = checkValue(shape.otherFields, item); !error.empty()) return "field '" + key + "': " + error;
  }
  return {};
}

std::string ContractTypes::checkValue(const TypeRef& type, const Json& value) const {
  switch (type->kind) {
    case TypeNode::Kind::Literal: {
      // Numbers are compared as doubles, so the literal 1 accepts both 1 and 1.0.
      const bool same = type->literal.is_number() && value.is_number()
                            ? type->literal.get<double>() == value.get<double>()
                            : type->literal == value;
      return same ? std::string() : "expected " + type->literal.dump() + ", got " + describe(value);
    }
    case TypeNode::Kind::Array: {
      if (!value.is_array()) return "expected an array, got " + describe(value);
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (std::string error = checkValue(type->arguments.front(), value[i]); !error.empty()) {
          return "[" + std::to_string(i) + "]: " + error;
        }
      }
      return {};
    }
    case TypeNode::Kind::Union: {
      // The members the value has the outer form of (an object for an object type) say best where it differs.
      std::vector<std::string> close;
      std::string errors;
      for (const auto& member : type->arguments) {
        std::string error = checkValue(member, value);
        if (error.empty()) return {};
        // An error that starts with "expected " means the outer form was already wrong. For an
        // object lacking id against "Item | null", only "missing field 'id'" is kept here, and as
        // the sole close miss it becomes the whole message.
        if (error.rfind("expected ", 0) != 0) close.push_back(error);
        // The length is tested before adding, so the list stops growing soon after 300 characters,
        // though the last error may run past that.
        if (errors.size() < 300) errors += (errors.empty() ? "" : " | ") + error;
      }
      if (close.size() == 1) return close.front();
      return "matches none of its types (" + errors + ")";
    }
    case TypeNode::Kind::Object:
    case TypeNode::Kind::Intersection: {
      Shape shape;
      if (!shapeOf(type, shape)) return "a type the contract cannot check";
      return checkShape(shape, value);
    }
    case TypeNode::Kind::KeyOf:
      // A key set is worked out only by keysOf(), for the second argument of Omit.
      return "a type the contract cannot check";
    case TypeNode::Kind::Name:
      break;
  }
  const std::string& name = type->name;
  if (name == "string") return value.is_string() ? std::string() : "expected a string, got " + describe(value);
  if (name == "number") return value.is_number() ? std::string() : "expected a number, got " + describe(value);
  if (name == "boolean") return value.is_boolean() ? std::string() : "expected a boolean, got " + describe(value);
  if (name == "null") return value.is_null() ? std::string() : "expected null, got " + describe(value);
  if (name == "unknown" || name == "any") return {};
  // A JSON value is never undefined, and checkShape() skips absent fields before coming here, so
  // whatever arrives is wrong.
  if (name == "never" || name == "undefined") return "expected nothing, got " + describe(value);
  if (name == "Array" && type->arguments.size() == 1) {
    // Rewritten as the T[] form so that both spellings share the element loop above.
    TypeNode array;
    array.kind = TypeNode::Kind::Array;
    array.arguments = type->arguments;
    return checkValue(node(std::move(array)), value);
  }
  if (name == "Exclude" && type->arguments.size() == 2) {
    // The value must fit the first type and not the second: with Exclude<'a' | 'b', 'a'>, "b"
    // passes and "a" is reported as excluded.
    if (std::string error = checkValue(type->arguments[0], value); !error.empty()) return error;
    if (checkValue(type->arguments[1], value).empty()) return describe(value) + " is excluded";
    return {};
  }
  const Named* named = find(name);
  // An alias may stand for a union or a primitive, which has no shape, so it goes back through
  // checkValue() before shapeOf() is tried.
  if (named && named->alias) return checkValue(resolveAlias(*type, *named), value);
  Shape shape;
  if (!shapeOf(type, shape)) return "a type the contract cannot check ('" + name + "')";
  return checkShape(shape, value);
}

Status ContractTypes::check(const TypeRef& type, const Json& value) const {
  std::string error = checkValue(type, value);
  if (error.empty()) return ok();
  return Status::failure(error);
}

}  // namespace varlune::bridge
