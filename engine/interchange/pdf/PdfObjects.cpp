/*
 * Assembles a whole PDF in one growing string, bytes_, and turns numbers and text into PDF syntax.
 * The caller takes numbers from reserve, writes each with object or stream in whatever order suits
 * it, and calls finish last, since that moves the string out. Both writers note the length of
 * bytes_ just before they append, and finish prints those lengths as the cross-reference table.
 * The free functions share no state with the class.
 */
#include "engine/interchange/pdf/PdfObjects.hpp"

#include "engine/common/Text.hpp"

#include <libdeflate.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace varlune::interchange::pdf {
namespace {

// "%PDF-1.4" and a comment of bytes above 127, which marks the file as binary for tools that guess.
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
// libdeflate's fastest level.
constexpr int kCompressionLevel = 1;

}  // namespace

PdfObjects::PdfObjects() : compressor_(libdeflate_alloc_compressor(kCompressionLevel)) { bytes_.append(kHeader); }

PdfObjects::~PdfObjects() {
  if (compressor_ != nullptr) libdeflate_free_compressor(compressor_);
}

// The view points into packed_, so the next call overwrites it; stream copies it into bytes_
// before that.
std::string_view PdfObjects::deflated(std::string_view data) {
  if (compressor_ == nullptr) return {};
  packed_.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
  const std::size_t size = libdeflate_zlib_compress(compressor_, data.data(), data.size(), packed_.data(), packed_.size());
  if (size == 0) return {};  // only when the bound was too small, which it is not
  return std::string_view(packed_.data(), size);
}

int PdfObjects::reserve() {
  // The 0 holds the place until object or stream sets the offset. Numbers start at 1, because PDF
  // keeps object 0 for the head of the free list.
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

void PdfObjects::object(int number, std::string_view body) {
  offsets_[static_cast<std::size_t>(number - 1)] = bytes_.size();
  bytes_.append(std::to_string(number)).append(" 0 obj\n").append(body).append("\nendobj\n");
}

void PdfObjects::stream(int number, std::string_view entries, std::string_view data) {
  const std::string_view packed = deflated(data);
  // A null data pointer, not an empty view, tells that nothing was compressed; the data then goes
  // in raw and without a /Filter entry.
  const bool compressed = packed.data() != nullptr;
  const std::string_view body = compressed ? packed : data;
  offsets_[static_cast<std::size_t>(number - 1)] = bytes_.size();
  bytes_.append(std::to_string(number)).append(" 0 obj\n<<").append(entries);
  if (compressed) bytes_.append("/Filter/FlateDecode");
  bytes_.append("/Length ").append(std::to_string(body.size())).append(">>\nstream\n");
  bytes_.append(body).append("\nendstream\nendobj\n");
}

std::string PdfObjects::finish(int catalog, int info) && {
  const std::size_t table = bytes_.size();
  bytes_.append("xref\n0 ").append(std::to_string(offsets_.size() + 1)).append("\n0000000000 65535 f \n");
  // An entry has to be exactly 20 bytes, so that readers can seek to one by its number: 10 digits,
  // a space, 5 digits, then space, n, space and newline. The 21st byte is for snprintf's
  // terminator.
  char entry[21];
  for (const std::size_t offset : offsets_) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    bytes_.append(entry, 20);
  }
  bytes_.append("trailer\n<</Size ").append(std::to_string(offsets_.size() + 1));
  bytes_.append("/Root ").append(reference(catalog)).append("/Info ").append(reference(info)).append(">>\n");
  bytes_.append("startxref\n").append(std::to_string(table)).append("\n%%EOF\n");
  return std::move(bytes_);
}

void appendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Highest digit first: with 4 digits the shifts are 12, 8, 4 and 0, so 0xE9 gives 00E9.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

std::string reference(int number) { return std::to_string(number) + " 0 R"; }

namespace {
// Decimals a number keeps: a ten-thousandth of a point is far below what any device shows.
constexpr int kDecimals = 4;
constexpr long long scaleOf(int decimals) { return decimals == 0 ? 1 : 10 * scaleOf(decimals - 1); }
constexpr long long kDecimalScale = scaleOf(kDecimals);

// The number in ten-thousandths, rounded half away from zero.
long long scaledNumber(double value) { return std::llround(value * static_cast<double>(kDecimalScale)); }
}  // namespace

double roundedNumber(double value) {
  return static_cast<double>(scaledNumber(value)) / static_cast<double>(kDecimalScale);
}

// In whole ten-thousandths rather than through floating-point formatting: a page writes thousands of numbers.
void appendNumber(std::string& out, double value) {
  // Rounding comes before the sign test, so -0.00001 is written as 0 and not as -0.
  const long long scaled = scaledNumber(value);
  if (scaled < 0) out.push_back('-');
  const unsigned long long magnitude = scaled < 0 ? 0ULL - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
  char digits[24];
  const auto whole = std::to_chars(digits, digits + sizeof digits, magnitude / kDecimalScale);
  out.append(digits, whole.ptr);
  unsigned long long fraction = magnitude % kDecimalScale;
  if (fraction == 0) return;
  // For 0.05 the fraction is 500: dropping two zeros leaves 5 with places at 2, so one zero goes
  // before it. For 277.2 it ends as 2 with places at 1 and needs none.
  int places = kDecimals;
  while (fraction % 10 == 0) {  // no trailing zeros
    fraction /= 10;
    places--;
  }
  const auto part = std::to_chars(digits, digits + sizeof digits, fraction);
  out.push_back('.');
  out.append(static_cast<std::size_t>(places - (part.ptr - digits)), '0');  // leading zeros of the fraction
  out.append(digits, part.ptr);
}

std::string textString(std::string_view utf8) {
  bool plain = true;
  // Bytes above 127 fail one of the two tests whether char is signed or not. An empty string
  // counts as plain and gives ().
  for (const char c : utf8) plain = plain && c >= 0x20 && c < 0x7F;
  std::string out;
  if (plain) {
    out.push_back('(');
    for (const char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(')');
    return out;
  }
  out = "<FEFF";
  for (const char16_t unit : text::toUtf16(utf8)) appendHex(out, unit, 4);
  out.push_back('>');
  return out;
}

}  // namespace varlune::interchange::pdf
