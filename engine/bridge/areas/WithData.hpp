// The handler of a call that needs the open database: opens it on first use; a failed opening is the answer, and the
// next call tries again.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/bridge/MethodTable.hpp"

#include <functional>

namespace varlune::bridge {

using DataBody = std::function<Result<Json>(app::DataServices& services, const Json& params)>;

inline MethodTable::SyncHandler withData(app::AppServices& services, DataBody body) {
  return [&services, body = std::move(body)](const Json& params) -> Result<Json> {
    auto data = services.data();
    if (!data) return Result<Json>::failure(data.error());
    return body(*data.value(), params);
  };
}

}  // namespace varlune::bridge
