// The PDF writer's number and string forms: what readers parse back must be the value the writer placed by
// (roundedNumber), or text positions drift from what the page model computed.
#include "engine/interchange/pdf/PdfObjects.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace varlune::interchange {
namespace {

std::string number(double value) {
  std::string out;
  pdf::appendNumber(out, value);
  return out;
}

TEST(PdfObjects, WritesNumbersShortAndExact) {
  const struct {
    double value;
    const char* written;
  } cases[] = {
      {72, "72"},         {277.2, "277.2"},   {-0.5, "-0.5"},       {0, "0"},
      {-0.00004, "0"},    {0.00005, "0.0001"}, {0.0001, "0.0001"},   {1.23456, "1.2346"},
      {0.05, "0.05"},     {-12, "-12"},       {525.6, "525.6"},     {99999.99999, "100000"},
      {1e-9, "0"},        {-600.25, "-600.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.value), c.written) << c.value;
}

TEST(PdfObjects, NumbersReadBackAsTheRoundedValue) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> values(-1000, 1000);
  for (int k = 0; k < 10000; k++) {
    const double value = k % 2 ? values(random) : std::round(values(random) * 10) / 10;  // half of them like 72.6
    const std::string written = number(value);
    EXPECT_EQ(std::strtod(written.c_str(), nullptr), pdf::roundedNumber(value)) << value << " as " << written;
    EXPECT_LE(std::abs(pdf::roundedNumber(value) - value), 0.00005 + 1e-12) << value;
  }
}

TEST(PdfObjects, WritesTextStringsLiteralOrAsUtf16) {
  EXPECT_EQ(pdf::textString("Night Shift"), "(Night Shift)");
  EXPECT_EQ(pdf::textString("a (b) \\c"), "(a \\(b\\) \\\\c)");
  EXPECT_EQ(pdf::textString("\xC3\x89t\xC3\xA9"), "<FEFF00C9007400E9>");
  EXPECT_EQ(pdf::textString("\xF0\x9F\x8E\xAC"), "<FEFFD83CDFAC>");  // a surrogate pair
  EXPECT_EQ(pdf::textString("a\nb"), "<FEFF0061000A0062>");            // a control character is not printable
}

}  // namespace
}  // namespace varlune::interchange
