#include "engine/store/backup/BackupWriter.hpp"

#include "engine/common/Text.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/backup/BackupFormat.hpp"

#include <array>
#include <optional>
#include <string>

namespace varlune::store::backup {
namespace {

// Collects JSON text and hands it to the coder in pieces of this size: large enough that the per-piece work is
// small, small enough that the memory is nothing next to one script.
constexpr std::size_t kPieceBytes = 256 * 1024;

class CompressingWriter {
 public:
  explicit CompressingWriter(ByteSink& sink) : sink_(sink) {
    compressor_.limitDictionary(static_cast<std::size_t>(config::BACKUP_DICTIONARY_WINDOW));
  }

  // Appends whole JSON pieces only, so a piece never ends inside a UTF-8 sequence.
  Status append(std::string_view json) {
    pending_ += json;
    if (pending_.size() >= kPieceBytes) return flush();
    return ok();
  }

  // Appends text that is already compressed, written unit by unit without compressing it again.
  Status appendCompressed(std::string_view json) {
    if (Status flushed = flush(); !flushed) return flushed;
    compressor_.pushLiteral(text::toUtf16(json));
    plainBytes_ += json.size();
    return drain();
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

// A compressed content inside a stored record: the record's text before the content's value, the value as the JSON
// text holds it (between its quotes, escapes and all), and the rest.
struct CompressedContent {
  std::string_view before;
  std::string_view value;
  std::string_view after;
};

std::optional<CompressedContent> compressedContentOf(Collection collection, std::string_view json) {
  if (collection != Collection::Scripts && collection != Collection::ScriptVersions) return std::nullopt;
  // A quote inside a JSON string is always escaped, so these texts with their quotes are keys of the record (which
  // is flat): they cannot be found inside a string value.
  if (json.find(R"("isCompressed":true)") == std::string_view::npos) return std::nullopt;
  constexpr std::string_view kKey = R"("content":")";
  const std::size_t key = json.find(kKey);
  if (key == std::string_view::npos) return std::nullopt;
  const std::size_t start = key + kKey.size();
  for (std::size_t i = start; i < json.size(); ++i) {
    if (json[i] == '\\') {
      ++i;
    } else if (json[i] == '"') {
      return CompressedContent{json.substr(0, start), json.substr(start, i - start), json.substr(i)};
    }
  }
  return std::nullopt;
}

Status appendRecord(CompressingWriter& writer, Collection collection, std::string_view json) {
  const auto content = compressedContentOf(collection, json);
  if (!content) return writer.append(json);
  if (Status s = writer.append(content->before); !s) return s;
  if (Status s = writer.appendCompressed(content->value); !s) return s;
  return writer.append(content->after);
}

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
    // Tells a reader that every code of the file is a single unit or one made within this many codes, so it may
    // forget older entries; a reader that does not know the member reads the file all the same.
    header[std::string(kDictionaryWindowMember)] = config::BACKUP_DICTIONARY_WINDOW;
    std::string opening = header.dump();
    opening.pop_back();  // the closing brace: the data follows
    if (Status s = writer.append(opening + ",\"data\":{"); !s) return s;
    for (std::size_t i = 0; i < kListCount; ++i) {
      const BackupList& list = backupLists()[i];
      if (Status s = writer.append(Json(std::string(list.member)).dump() + ":["); !s) return s;
      Status written = ok();
      Status read = database.forEachStored(list.collection, [&](std::string_view, std::string_view json) {
        if (counts[i]++ > 0) written = writer.append(",");
        if (written) written = appendRecord(writer, list.collection, json);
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
