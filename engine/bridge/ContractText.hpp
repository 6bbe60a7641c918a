// The bridge contract's files (engine/bridge/contract/*.json) as they were at build time, as one JSON object keyed
// by file name (generated into ContractText.cpp).
#pragma once

#include <string_view>

namespace varlune::bridge {

std::string_view contractText();

}  // namespace varlune::bridge
