// A shared library opened at run time, for the few libraries only some runs need (the network and the desktop's
// Secret Service): linking them would make every process, a one-second `convert` included, map and relocate them
// and their thirty-odd dependencies at start. Symbols are looked up in the library and everything it depends on.
#pragma once

#include "engine/common/Result.hpp"

#include <string>

namespace varlune {

class SharedLibrary {
 public:
  // Opens the first of the names that loads (sonames, most specific first).
  static Result<SharedLibrary> open(std::initializer_list<const char*> names);

  SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The function `name`, typed like the declaration it stands for: `library.function<decltype(&curl_easy_init)>(...)`.
  // Records the first missing name, so a caller can look up a whole table and check once.
  template <typename Function>
  Function function(const char* name) {
    return reinterpret_cast<Function>(lookUp(name));
  }
  // Empty when every lookup so far succeeded, else the first missing symbol.
  const std::string& missing() const { return missing_; }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* lookUp(const char* name);

  void* handle_ = nullptr;
  std::string missing_;
};

}  // namespace varlune
