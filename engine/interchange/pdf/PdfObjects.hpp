// The bytes of a PDF file: numbered objects written one after the other as they are ready, each one's offset kept
// for the cross-reference table that closes the file. Streams are compressed with zlib at its fastest level: on
// a script's pages and font programs it gives files a few percent larger than the default level in a fraction of
// the time. One compressor serves every stream of a file: starting zlib afresh for each of a hundred pages would
// allocate and clear its quarter-megabyte state a hundred times.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct z_stream_s z_stream;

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
  // The data compressed, or nothing when zlib fails (out of memory): the stream is then stored as it is.
  std::string_view deflated(std::string_view data);

  std::string bytes_;
  std::vector<std::size_t> offsets_;  // by object number - 1
  std::unique_ptr<z_stream> zlib_;    // none when it could not start
  std::string packed_;                // the last stream compressed
};

// "N 0 R".
std::string reference(int number);
// A number as PDF writes it: at most four decimals, no trailing zeros ("72", "277.2", "-0.5").
void appendNumber(std::string& out, double value);
// The value appendNumber writes for a number, as a reader reads it back.
double roundedNumber(double value);
// A text string: literal when it is printable ASCII, else UTF-16BE with a byte-order mark, in hex.
std::string textString(std::string_view utf8);

}  // namespace varlune::interchange::pdf
