# Turns engine/config/configuration.json into a C++ header, so the engine and the interface read the same constants.
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -P GenerateConfiguration.cmake
# A number with a decimal point or exponent becomes a double, any other number a long long, a string a
# std::string_view, an object of numbers a table keyed by name, and an array of objects of strings (all with the same
# keys in the same order) an array of records, each a fixed array of (key, value) string pairs.

file(READ "${INPUT}" json)

function(cpp_value out_var type value)
  if(type STREQUAL "STRING")
    set(${out_var} "std::string_view{\"${value}\"}" PARENT_SCOPE)
  elseif(type STREQUAL "BOOLEAN")
    if(value)
      set(${out_var} "true" PARENT_SCOPE)
    else()
      set(${out_var} "false" PARENT_SCOPE)
    endif()
  elseif(value MATCHES "[.eE]")
    set(${out_var} "double{${value}}" PARENT_SCOPE)
  else()
    set(${out_var} "static_cast<long long>(${value})" PARENT_SCOPE)
  endif()
endfunction()

set(body "")
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name MEMBER "${json}" ${i})
  string(JSON type TYPE "${json}" "${name}")
  if(type STREQUAL "OBJECT")
    # A table: every member as a (name, value) pair; values are doubles so fractions survive.
    string(JSON inner_count LENGTH "${json}" "${name}")
    math(EXPR inner_last "${inner_count} - 1")
    set(entries "")
    foreach(j RANGE ${inner_last})
      string(JSON key MEMBER "${json}" "${name}" ${j})
      string(JSON value GET "${json}" "${name}" "${key}")
      string(APPEND entries "    TableEntry{\"${key}\", ${value}},\n")
    endforeach()
    string(APPEND body "inline constexpr std::array<TableEntry, ${inner_count}> ${name}{{\n${entries}}};\n\n")
  elseif(type STREQUAL "ARRAY")
    # A list of records: every element an object of strings with the keys of the first element.
    string(JSON record_count LENGTH "${json}" "${name}")
    math(EXPR record_last "${record_count} - 1")
    string(JSON field_count LENGTH "${json}" "${name}" 0)
    math(EXPR field_last "${field_count} - 1")
    set(records "")
    foreach(r RANGE ${record_last})
      string(JSON this_count LENGTH "${json}" "${name}" ${r})
      if(NOT this_count EQUAL field_count)
        message(FATAL_ERROR "${name}[${r}] has ${this_count} keys, the first record ${field_count}")
      endif()
      set(fields "")
      foreach(f RANGE ${field_last})
        string(JSON key MEMBER "${json}" "${name}" 0 ${f})
        string(JSON value_type TYPE "${json}" "${name}" ${r} "${key}")
        if(NOT value_type STREQUAL "STRING")
          message(FATAL_ERROR "${name}[${r}].${key} must be a string")
        endif()
        string(JSON value GET "${json}" "${name}" ${r} "${key}")
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(APPEND fields "StringField{\"${key}\", \"${value}\"}, ")
      endforeach()
      string(APPEND records "    std::array<StringField, ${field_count}>{{${fields}}},\n")
    endforeach()
    string(APPEND body "inline constexpr std::array<std::array<StringField, ${field_count}>, ${record_count}> ${name}{{\n${records}}};\n\n")
  else()
    string(JSON value GET "${json}" "${name}")
    cpp_value(literal "${type}" "${value}")
    string(APPEND body "inline constexpr auto ${name} = ${literal};\n")
  endif()
endforeach()

set(header "// Generated from engine/config/configuration.json by cmake/GenerateConfiguration.cmake. Do not edit.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace varlune::config {

struct TableEntry {
  std::string_view key;
  double value;
};

struct StringField {
  std::string_view key;
  std::string_view value;
};

${body}
// Looks a key up in a table; nothing when the key is not there (for example an unknown element type).
template <std::size_t N>
constexpr std::optional<double> lookup(const std::array<TableEntry, N>& table, std::string_view key) {
  for (const auto& entry : table) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

// The value of a field of a record; empty when the record has no such field.
template <std::size_t N>
constexpr std::string_view field(const std::array<StringField, N>& record, std::string_view key) {
  for (const auto& entry : record) {
    if (entry.key == key) return entry.value;
  }
  return {};
}

}  // namespace varlune::config
")

# Write only when the text changed, so that a rebuild does not recompile every user of the header.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL header)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
