#include "engine/store/backup/BackupWriter.hpp"

#include "engine/common/Text.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/backup/BackupFormat.hpp"

#include <array>
#include <string>

namespace varlune::store::backup {
namespace {

// Collects JSON text and hands it to the coder in pieces of this size: large enough that the per-piece work is
// small, small enough that the memory is nothing next to one script.
constexpr std::size_t kPieceBytes = 256 * 1024;

class CompressingWriter {
 public:
  explicit CompressingWriter(ByteSink& sink) : sink_(sink) {}

  // Appends whole JSON pieces only, so a piece never ends inside a UTF-8 sequence.
  Status append(std::string_view json) {
    pending_ += json;
    if (pending_.size() >= kPieceBytes) return flush();
    return ok();
  }

  Status finish() {
    if (Status flushed = flush(); !flushed) return flushed;
    compressor_.finish();
    return drain();
  }

  std::size_t plainBytes() const { return plainBytes_; }
  std::size_t compressedBytes() const { return compressedBytes_; }

 private:
  Status flush() {
    compressor_.push(text::toUtf16(pending_));
    plainBytes_ += pending_.size();
    pending_.clear();
    return drain();
  }

  Status drain() {
    const std::string bytes = text::toUtf8(compressor_.takeOutput());
    compressedBytes_ += bytes.size();
    return bytes.empty() ? ok() : sink_.write(bytes);
  }

  ByteSink& sink_;
  lz::StreamCompressor compressor_;
  std::string pending_;
  std::size_t plainBytes_ = 0;
  std::size_t compressedBytes_ = 0;
};

Json metadataOf(const std::array<std::size_t, kListCount>& counts) {
  // In the order the file format lists them.
  static constexpr std::array<std::string_view, 9> kOrder{"totalProjects", "totalScripts",  "totalScenes",
                                                          "totalCharacters", "totalLocations", "totalProps",
                                                          "totalNotes",    "totalVersions", "totalScriptMetadata"};
  Json metadata = Json::object();
  for (const std::string_view name : kOrder) {
    for (std::size_t i = 0; i < kListCount; ++i) {
      if (backupLists()[i].metadataCount == name) metadata[std::string(name)] = counts[i];
    }
  }
  return metadata;
}

}  // namespace

Result<ExportSummary> writeBackup(Database& database, ByteSink& sink, std::int64_t exportedAtMs) {
  CompressingWriter writer(sink);
  std::array<std::size_t, kListCount> counts{};
  Status status = database.readSnapshot([&]() -> Status {
    Json header = Json::object();
    header["version"] = config::VERSION;
    header["exportedAt"] = isoTime(exportedAtMs);
    header["appVersion"] = std::string(config::APP_VERSION);
    std::string opening = header.dump();
    opening.pop_back();  // the closing brace: the data follows
    if (Status s = writer.append(opening + ",\"data\":{"); !s) return s;
    for (std::size_t i = 0; i < kListCount; ++i) {
      const BackupList& list = backupLists()[i];
      if (Status s = writer.append(Json(std::string(list.member)).dump() + ":["); !s) return s;
      Status written = ok();
      Status read = database.forEachStored(list.collection, [&](std::string_view, std::string_view json) {
        if (counts[i]++ > 0) written = writer.append(",");
        if (written) written = writer.append(json);
        return written.success();
      });
      if (!read) return read;
      if (!written) return written;
      if (Status s = writer.append(i + 1 < kListCount ? "]," : "]"); !s) return s;
    }
    return writer.append("},\"metadata\":" + metadataOf(counts).dump() + "}");
  });
  if (!status) return Result<ExportSummary>::failure(status.error());
  if (Status finished = writer.finish(); !finished) return Result<ExportSummary>::failure(finished.error());
  return ExportSummary{metadataOf(counts), writer.plainBytes(), writer.compressedBytes()};
}

}  // namespace varlune::store::backup
