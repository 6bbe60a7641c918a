// The text of engine/config/configuration.json as it was at build time (generated into ConfigurationText.cpp).
#pragma once

#include <string_view>

namespace varlune::bridge {

std::string_view configurationText();

}  // namespace varlune::bridge
