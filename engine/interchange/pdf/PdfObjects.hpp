// The bytes of a PDF file: numbered objects written one after the other as they are ready, each one's offset kept
// for the cross-reference table that closes the file. Streams are compressed (zlib format, which PDF's FlateDecode
// reads) with libdeflate at its fastest level: on a script's pages and font programs it takes a third of the time
// of zlib's fastest level and still writes smaller streams, and compressing is most of the time the writer takes.
// One compressor serves every stream of a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

namespace varlune::interchange::pdf {

class PdfObjects {
 public:
  PdfObjects();
  ~PdfObjects();
  PdfObjects(const PdfObjects&) = delete;
  PdfObjects& operator=(const PdfObjects&) = delete;

  // A number for an object written later (objects refer to one another before all are written).
  int reserve();
  // "N 0 obj <body> endobj"; every reserved number must be written once before finish.
  void object(int number, std::string_view body);
  // A stream object: its dictionary entries (without << >>, /Length and /Filter), then the data, compressed.
  void stream(int number, std::string_view entries, std::string_view data);
  // The cross-reference table and trailer; the bytes of the whole file.
  std::string finish(int catalog, int info) &&;

 private:
  // The data compressed, or nothing when there is no compressor: the stream is then stored as it is.
  std::string_view deflated(std::string_view data);

  std::string bytes_;
  std::vector<std::size_t> offsets_;  // by object number - 1
  libdeflate_compressor* compressor_;  // none when it could not start (out of memory)
  std::string packed_;                 // the last stream compressed
};

// Glyph space, in which font widths are written: a thousandth of an em.
inline constexpr double kGlyphUnitsPerEm = 1000;

// "N 0 R".
std::string reference(int number);
// A number as PDF writes it: at most four decimals, no trailing zeros ("72", "277.2", "-0.5").
void appendNumber(std::string& out, double value);
// The value appendNumber writes for a number, as a reader reads it back.
double roundedNumber(double value);
// A value in upper-case hex digits, zero-padded to the given count.
void appendHex(std::string& out, unsigned value, int digits);
// A text string: literal when it is printable ASCII, else UTF-16BE with a byte-order mark, in hex.
std::string textString(std::string_view utf8);

}  // namespace varlune::interchange::pdf
