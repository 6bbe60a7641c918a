// The first-run sample screenplay, in Fountain: nine scenes in which a narrator walks a new writer through the
// program.
#pragma once

#include <string_view>

namespace varlune::app {

std::string_view sampleScreenplayFountain();

}  // namespace varlune::app
