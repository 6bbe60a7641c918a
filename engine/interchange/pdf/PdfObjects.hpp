// The bytes of a PDF file: numbered objects written one after the other as they are ready, each one's offset kept
// for the cross-reference table that closes the file. Streams are compressed with zlib at its fastest level: on
// a script's pages and font programs it gives files a few percent larger than the default level in a fraction of
// the time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varlune::interchange::pdf {

class PdfObjects {
 public:
  PdfObjects();

  // A number for an object written later (objects refer to one another before all are written).
  int reserve();
  // "N 0 obj <body> endobj"; every reserved number must be written once before finish.
  void object(int number, std::string_view body);
  // A stream object: its dictionary entries (without << >>, /Length and /Filter), then the data, compressed.
  void stream(int number, std::string_view entries, std::string_view data);
  // The cross-reference table and trailer; the bytes of the whole file.
  std::string finish(int catalog, int info) &&;

 private:
  std::string bytes_;
  std::vector<std::size_t> offsets_;  // by object number - 1
};

// "N 0 R".
std::string reference(int number);
// A number as PDF writes it: at most four decimals, no trailing zeros ("72", "277.2", "-0.5").
void appendNumber(std::string& out, double value);
// A text string: literal when it is printable ASCII, else UTF-16BE with a byte-order mark, in hex.
std::string textString(std::string_view utf8);

}  // namespace varlune::interchange::pdf
