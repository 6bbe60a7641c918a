/*
 * Opens a library by trying names in turn and owns its handle until destruction or a move. If no
 * name loads, the collected reasons become the error, joined by "; ".
 */
#include "engine/common/SharedLibrary.hpp"

#include <dlfcn.h>

namespace varlune {

Result<SharedLibrary> SharedLibrary::open(std::initializer_list<const char*> names) {
  std::string errors;
  for (const char* name : names) {
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so it cannot shadow anything linked in.
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return SharedLibrary(handle);
    const char* error = dlerror();
    if (!errors.empty()) errors += "; ";
    errors += error ? error : name;
  }
  return Result<SharedLibrary>::failure(errors);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // The library held so far is closed first, so function pointers taken from it must no longer
    // be used.
    if (handle_) dlclose(handle_);
    handle_ = other.handle_;
    missing_ = std::move(other.missing_);
    other.handle_ = nullptr;
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::lookUp(const char* name) {
  void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
  // Later misses leave the first name in place.
  if (!symbol && missing_.empty()) missing_ = name;
  return symbol;
}

}  // namespace varlune
