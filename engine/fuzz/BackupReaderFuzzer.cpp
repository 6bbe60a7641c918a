// Any bytes as a backup file, and any bytes as the JSON document inside one: the reader refuses with a reason or
// hands out records, never crashes, never passes its caps; a document it accepts is valid JSON of the right shape,
// and it hands out exactly the records of that document's lists.
#include "engine/common/Text.hpp"
#include "engine/fuzz/FuzzCheck.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/backup/BackupFormat.hpp"
#include "engine/store/backup/BackupReader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace varlune;
using store::backup::kListCount;

// Caps small enough that a run stays fast; the logic under them is the same.
store::backup::ReadLimits limits() {
  store::backup::ReadLimits caps = store::backup::ReadLimits::standard();
  caps.maxDecodedUnits = std::size_t{4} << 20;
  caps.maxRecordBytes = std::size_t{1} << 20;
  return caps;
}

void readAsFile(std::string_view bytes) {
  std::size_t records = 0;
  const auto read = store::backup::readBackup(bytes, limits(), [&](std::size_t list, store::Json&& record) {
    fuzz::require(list < kListCount, "records belong to a known list");
    fuzz::require(record.is_object(), "a record is an object");
    ++records;
    return ok();
  });
  if (!read) fuzz::require(!read.error().empty(), "a refusal says why");
}

void readAsDocument(std::string_view bytes) {
  // The coder works on UTF-16, so a malformed byte reaches the reader as U+FFFD: compare against that text.
  const std::string json = text::sanitizeUtf8(bytes);
  std::array<std::size_t, kListCount> counts{};
  const auto read = store::backup::readBackup(store::compressText(json), limits(),
                                              [&](std::size_t list, store::Json&&) {
                                                ++counts[list];
                                                return ok();
                                              });
  if (!read) {
    fuzz::require(!read.error().empty(), "a refusal says why");
    return;
  }
  const store::Json document = store::Json::parse(json, nullptr, false);
  fuzz::require(!document.is_discarded(), "an accepted document is valid JSON");
  fuzz::require(document.is_object() && document["version"].is_number() && document["data"].is_object(),
                "an accepted document has a numeric version and a data object");
  for (std::size_t i = 0; i < kListCount; ++i) {
    const auto& data = document["data"];
    const auto found = data.find(std::string(store::backup::backupLists()[i].member));
    const std::size_t expected = found == data.end() ? 0 : found->size();
    fuzz::require(counts[i] == expected, "every record of a list is handed out once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  readAsFile(bytes);
  readAsDocument(bytes);
  return 0;
}
