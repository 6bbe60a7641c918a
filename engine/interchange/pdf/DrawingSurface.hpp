// What drawing a sheet asks of a PDF writer: glyphs at their places, a rule, the end of a sheet, the finished file.
// Positions are in points with y measured downwards from the top of the sheet, as the page model gives them.
#pragma once

#include "engine/common/Result.hpp"
#include "engine/interchange/pdf/GlyphCache.hpp"

#include <string>
#include <string_view>

namespace varlune::interchange::pdf {

// The Creator entry of every PDF's document information.
inline constexpr std::string_view kCreator = "Varlune";

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  // Glyphs of one face at a size, each at its x in points (advances in em), on the baseline y.
  virtual void glyphs(const GlyphRun& run, double size, double y) = 0;
  virtual void rule(double x1, double x2, double y, double lineWidth) = 0;
  virtual void endPage() = 0;
  // The bytes of the PDF, or why it could not be written.
  virtual Result<std::string> finish() = 0;
};

}  // namespace varlune::interchange::pdf
