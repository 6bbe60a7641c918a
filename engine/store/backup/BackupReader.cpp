#include "engine/store/backup/BackupReader.hpp"

#include "engine/common/Text.hpp"
#include "engine/config/Configuration.hpp"
#include "engine/store/LzString.hpp"
#include "engine/store/backup/BackupFormat.hpp"

#include <fmt/format.h>

#include <array>
#include <bitset>
#include <istream>
#include <streambuf>
#include <vector>

namespace varlune::store::backup {
namespace {

// The decoded text as a stream of UTF-8 bytes for the JSON parser. It stops (as an end of input) when the bytes
// since the caller's last mark pass the cap, so no single record or value can grow without bound.
class DecodedText : public std::streambuf {
 public:
  DecodedText(lz::StreamDecompressor& decoder, std::size_t maxBytesSinceMark)
      : decoder_(decoder), maxBytesSinceMark_(maxBytesSinceMark) {}

  std::size_t position() const { return base_ + static_cast<std::size_t>(gptr() - eback()); }
  void mark() { mark_ = position(); }
  void limitDictionary(std::size_t window) { decoder_.limitDictionary(window); }
  bool overCap() const { return overCap_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    base_ += static_cast<std::size_t>(egptr() - eback());
    bytes_.clear();
    if (base_ - mark_ > maxBytesSinceMark_) {
      overCap_ = true;
      return traits_type::eof();
    }
    units_.clear();
    while (units_.size() < kPieceUnits && decoder_.next(units_)) {
    }
    appendUtf8();
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    if (bytes_.empty()) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::size_t kPieceUnits = 64 * 1024;

  // UTF-16 to UTF-8, keeping a high surrogate that ends one piece for the low one that starts the next.
  void appendUtf8() {
    for (const char16_t unit : units_) {
      if (highSurrogate_ != 0) {
        const char16_t high = highSurrogate_;
        highSurrogate_ = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          text::appendCodePoint(bytes_, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
          continue;
        }
        text::appendCodePoint(bytes_, 0xFFFD);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        text::appendCodePoint(bytes_, 0xFFFD);
      } else {
        text::appendCodePoint(bytes_, unit);
      }
    }
    if (highSurrogate_ != 0 && decoder_.state() != lz::StreamDecompressor::State::Running) {
      highSurrogate_ = 0;
      text::appendCodePoint(bytes_, 0xFFFD);
    }
  }

  lz::StreamDecompressor& decoder_;
  std::size_t maxBytesSinceMark_;
  std::u16string units_;
  std::string bytes_;
  char16_t highSurrogate_ = 0;
  std::size_t base_ = 0;
  std::size_t mark_ = 0;
  bool overCap_ = false;
};

enum class ListState { Missing, List, NotList };

// Follows the document's shape: the root object, its members, `data` and its lists, and builds each record of a
// list as a JSON value of its own. Everything else is checked for depth and then dropped.
class Handler {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  Handler(DecodedText& text, const ReadLimits& limits, const RecordVisitor& visit)
      : text_(text), limits_(limits), visit_(visit) {}

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool value) { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) { return number(Json(value), std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) { return number(Json(value), std::to_string(value)); }
  // A number too large for an integer arrives here too, as a double; its text is kept for the refusal message.
  bool number_float(number_float_t value, const string_t& text) { return number(Json(value), text); }
  bool string(string_t& value) { return scalar(Json(std::move(value))); }
  bool binary(binary_t&) { return fail(std::string(kFormatMessage) + ": binary values are not JSON"); }

  bool key(string_t& name) {
    if (inRecord()) {
      recordKey_ = std::move(name);
      return true;
    }
    // A reader of the whole document keeps only the last of two members of one name, this reader would read both:
    // a member the file's shape names may appear once.
    if (depth_ == 1) {
      rootKey_ = name;
      if (!firstTime(rootMembersSeen_, rootMemberIndex(name))) {
        return fail(fmt::format("{}: {} appears twice", kFormatMessage, name));
      }
    }
    if (depth_ == 2 && inData_) {
      dataKey_ = name;
      const auto index = listIndexOf(name);
      if (!firstTime(listsSeen_, index)) return fail(fmt::format("{}: data holds {} twice", kFormatMessage, name));
    }
    text_.mark();
    return true;
  }

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    parseError_ = error.what();
    return false;
  }

  const std::string& failure() const { return failure_; }
  const std::string& parseError() const { return parseError_; }
  bool rootIsObject() const { return rootIsObject_; }
  bool dataIsObject() const { return dataState_ == ListState::List; }
  const std::optional<double>& version() const { return version_; }
  const std::string& versionText() const { return versionText_; }
  const std::array<ListState, kListCount>& lists() const { return lists_; }
  FileFacts& facts() { return facts_; }

 private:
  static constexpr std::array<std::string_view, 6> kRootMembers{"version", "exportedAt", "appVersion", "data",
                                                                 "metadata", kDictionaryWindowMember};

  static std::optional<std::size_t> rootMemberIndex(std::string_view name) {
    for (std::size_t i = 0; i < kRootMembers.size(); ++i) {
      if (kRootMembers[i] == name) return i;
    }
    return std::nullopt;
  }

  // Notes a known member; false when it was met before. Unknown members are dropped, so any number of them is fine.
  template <std::size_t N>
  static bool firstTime(std::bitset<N>& seen, std::optional<std::size_t> index) {
    if (!index) return true;
    if (seen.test(*index)) return false;
    seen.set(*index);
    return true;
  }

  bool number(Json value, const std::string& text) {
    if (!inRecord() && depth_ == 1 && rootKey_ == "version") versionText_ = text;
    return scalar(std::move(value));
  }

  bool inRecord() const { return !stack_.empty(); }
  bool fail(std::string message) {
    failure_ = std::move(message);
    return false;
  }

  // Places a finished value: into the record being built, or as a member the reader keeps.
  bool scalar(Json value) {
    if (inRecord()) {
      place(std::move(value));
      return true;
    }
    if (activeList_ && depth_ == 3) {
      return fail(fmt::format("{}: an entry of {} is not a record", kFormatMessage, backupLists()[*activeList_].member));
    }
    if (depth_ == 0) {
      rootIsObject_ = false;
      return false;
    }
    if (depth_ == 1) {
      if (rootKey_ == "version" && value.is_number()) {
        version_ = value.get<double>();
        facts_.version = *version_;
      }
      if (rootKey_ == "exportedAt" && value.is_string()) facts_.exportedAt = value.get<std::string>();
      if (rootKey_ == "appVersion" && value.is_string()) facts_.appVersion = value.get<std::string>();
      // The writer's dictionary window: the decoder may forget what lies before it. A window larger than the one
      // this program writes is not taken (the decoder then keeps everything, as for a file without the member), so
      // a file cannot make the decoder set aside more than that.
      if (rootKey_ == kDictionaryWindowMember && value.is_number_unsigned() && value.get<std::uint64_t>() > 0 &&
          value.get<std::uint64_t>() <= static_cast<std::uint64_t>(config::BACKUP_DICTIONARY_WINDOW)) {
        text_.limitDictionary(value.get<std::size_t>());
      }
      if (rootKey_ == "data") dataState_ = ListState::NotList;
    }
    if (depth_ == 2 && inData_) markList(ListState::NotList);
    text_.mark();
    return true;
  }

  void place(Json value) {
    Json& top = *stack_.back();
    if (top.is_object()) {
      top[recordKey_] = std::move(value);
    } else {
      top.push_back(std::move(value));
    }
  }

  void markList(ListState state) {
    if (const auto index = listIndexOf(dataKey_)) lists_[*index] = state;
  }

  bool open(bool isObject) {
    if (++depth_ > limits_.maxDepth) {
      return fail(fmt::format("The backup file nests deeper than {} levels", limits_.maxDepth));
    }
    if (inRecord()) {
      place(isObject ? Json::object() : Json::array());
      Json& top = *stack_.back();
      stack_.push_back(top.is_object() ? &top[recordKey_] : &top.back());
      return true;
    }
    if (depth_ == 1) {
      rootIsObject_ = isObject;
      return isObject;
    }
    if (depth_ == 2 && rootKey_ == "data") {
      if (!isObject) {
        dataState_ = ListState::NotList;
        return true;
      }
      dataState_ = ListState::List;
      inData_ = true;
      // The version comes first in every file this program writes: a newer file is refused before its records.
      if (version_ && *version_ > static_cast<double>(config::VERSION)) return false;
      return true;
    }
    if (depth_ == 3 && inData_) {
      const auto index = listIndexOf(dataKey_);
      if (index) lists_[*index] = isObject ? ListState::NotList : ListState::List;
      if (index && !isObject) activeList_ = index;
      return true;
    }
    if (depth_ == 4 && activeList_) {
      if (!isObject) {
        return fail(fmt::format("{}: an entry of {} is not a record", kFormatMessage,
                                backupLists()[*activeList_].member));
      }
      record_ = Json::object();
      stack_.push_back(&record_);
      text_.mark();
      return true;
    }
    return true;
  }

  bool close() {
    --depth_;
    if (inRecord()) {
      stack_.pop_back();
      if (stack_.empty()) {
        Status visited = ok();
        try {
          visited = visit_(*activeList_, std::move(record_));
        } catch (const std::exception& error) {
          visited = Status::failure(error.what());
        }
        record_ = Json();
        text_.mark();
        if (!visited) return fail(visited.error());
      }
      return true;
    }
    if (depth_ == 2 && activeList_) activeList_.reset();
    if (depth_ == 1 && inData_) inData_ = false;
    text_.mark();
    return true;
  }

  DecodedText& text_;
  const ReadLimits& limits_;
  const RecordVisitor& visit_;
  std::size_t depth_ = 0;
  bool rootIsObject_ = true;
  std::string rootKey_;
  std::string dataKey_;
  bool inData_ = false;
  ListState dataState_ = ListState::Missing;
  std::optional<std::size_t> activeList_;
  std::array<ListState, kListCount> lists_{};
  std::optional<double> version_;
  std::string versionText_;
  std::bitset<kRootMembers.size()> rootMembersSeen_;
  std::bitset<kListCount> listsSeen_;
  FileFacts facts_;
  Json record_;
  std::vector<Json*> stack_;
  std::string recordKey_;
  std::string failure_;
  std::string parseError_;
};

// The version as the file writes it; a very long number text is shown as the value it stands for.
std::string versionText(double version, const std::string& text) {
  constexpr std::size_t kLongest = 40;
  if (!text.empty() && text.size() <= kLongest) return text;
  return fmt::format("{}", version);
}

}  // namespace

ReadLimits ReadLimits::standard() {
  return ReadLimits{static_cast<std::size_t>(config::BACKUP_MAX_FILE_BYTES),
                    static_cast<std::size_t>(config::BACKUP_MAX_DECODED_UNITS),
                    static_cast<std::size_t>(config::BACKUP_MAX_RECORD_BYTES),
                    static_cast<std::size_t>(config::BACKUP_MAX_NESTING_DEPTH)};
}

Result<FileFacts> readBackup(std::string_view fileText, const ReadLimits& limits, const RecordVisitor& visit) {
  using State = lz::StreamDecompressor::State;
  if (fileText.size() > limits.maxFileBytes) {
    return Result<FileFacts>::failure(
        fmt::format("The backup file is too large ({} bytes; at most {} bytes)", fileText.size(), limits.maxFileBytes));
  }
  if (fileText.empty()) return Result<FileFacts>::failure(std::string(kCorruptedMessage));
  lz::StreamDecompressor decoder(fileText, limits.maxDecodedUnits);
  DecodedText text(decoder, limits.maxRecordBytes);
  std::istream stream(&text);
  Handler handler(text, limits, visit);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(stream, &handler);
  } catch (const std::exception& error) {
    return Result<FileFacts>::failure(fmt::format("{} ({})", kInvalidMessage, error.what()));
  }
  // The causes in order of precedence: what stopped the decoder or the caps first, then the parser.
  switch (decoder.state()) {
    case State::Empty:
    case State::Truncated:
      return Result<FileFacts>::failure(std::string(kCorruptedMessage));
    case State::Malformed:
      return Result<FileFacts>::failure(std::string(kInvalidMessage));
    case State::TooLong:
      return Result<FileFacts>::failure(
          fmt::format("The backup file decompresses to more than {} characters", limits.maxDecodedUnits));
    case State::Running:
    case State::Ended:
      break;
  }
  if (text.overCap()) {
    return Result<FileFacts>::failure(
        fmt::format("The backup file holds a record or value larger than {} bytes", limits.maxRecordBytes));
  }
  if (handler.version() && *handler.version() > static_cast<double>(config::VERSION)) {
    return Result<FileFacts>::failure(fmt::format("Backup version {} is not supported. Please update the app.",
                                                  versionText(*handler.version(), handler.versionText())));
  }
  if (!handler.failure().empty()) return Result<FileFacts>::failure(handler.failure());
  if (!handler.rootIsObject()) {
    return Result<FileFacts>::failure(fmt::format("{}: the document is not an object", kFormatMessage));
  }
  if (!parsed || !handler.parseError().empty()) {
    return Result<FileFacts>::failure(fmt::format("{} ({})", kInvalidMessage, handler.parseError()));
  }
  if (decoder.state() != State::Ended) {
    // The JSON ended before the text did: the decoder never reached its end code.
    std::u16string rest;
    if (decoder.next(rest) || decoder.state() != State::Ended) {
      return Result<FileFacts>::failure(fmt::format("{} (text after the document)", kInvalidMessage));
    }
  }
  if (!handler.version()) {
    return Result<FileFacts>::failure(fmt::format("{}: the version is missing or not a number", kFormatMessage));
  }
  if (!handler.dataIsObject()) {
    return Result<FileFacts>::failure(fmt::format("{}: data is missing or not an object", kFormatMessage));
  }
  for (std::size_t i = 0; i < kListCount; ++i) {
    const BackupList& list = backupLists()[i];
    const ListState state = handler.lists()[i];
    if (state == ListState::NotList || (state == ListState::Missing && list.required)) {
      return Result<FileFacts>::failure(
          fmt::format("{}: {} is missing or not a list", kFormatMessage, list.member));
    }
  }
  return handler.facts();
}

}  // namespace varlune::store::backup
