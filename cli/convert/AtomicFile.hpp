// Writing a file so that it either appears whole or not at all: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. A failure leaves the target as it was.
#pragma once

#include <string>
#include <string_view>

#include "engine/common/Result.hpp"

namespace varlune::cli {

Status writeFileAtomically(const std::string& path, std::string_view bytes);
// The whole content of a file.
Result<std::string> readWholeFile(const std::string& path);

}  // namespace varlune::cli
