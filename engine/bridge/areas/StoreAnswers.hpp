// What the store's areas share: the open database's services for a call (opened on first use; a failed opening is
// the answer, and the next call tries again) and the forms their answers take.
#pragma once

#include "engine/app/AppServices.hpp"
#include "engine/bridge/MethodTable.hpp"
#include "engine/bridge/areas/WithData.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varlune::bridge {

using StoreBody = std::function<Result<Json>(store::StoreServices& services, const Json& params)>;

inline MethodTable::SyncHandler withServices(app::AppServices& runtime, StoreBody body) {
  return withData(runtime, [body = std::move(body)](app::DataServices& data, const Json& params) {
    return body(data.store, params);
  });
}

inline Result<Json> saved(Result<store::Json> result) {
  if (!result) return Result<Json>::failure(result.error());
  return std::move(result).value();
}

inline Json optionalRecord(std::optional<store::Json> record) {
  return record ? std::move(*record) : Json(nullptr);
}

inline Json recordList(std::vector<store::Json> records) {
  Json out = Json::array();
  for (auto& record : records) out.push_back(std::move(record));
  return out;
}

// Lists of scripts leave out the content (load one script for it), so a project tree never carries megabytes.
inline Json withoutContent(std::vector<store::Json> records) {
  for (auto& record : records) record.erase("content");
  return recordList(std::move(records));
}

inline std::string textParam(const Json& params, const char* name) { return params[name].get<std::string>(); }

}  // namespace varlune::bridge
