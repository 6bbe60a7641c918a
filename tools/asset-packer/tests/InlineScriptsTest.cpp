/*
 * Checks which script elements of a page are picked out and how a hash source is written.
 */
#include "tools/asset-packer/InlineScripts.hpp"

#include <gtest/gtest.h>

namespace varlune::packer {
namespace {

// Covers an upper-case tag, a data-src attribute that is not src, a longer tag name, a newline
// before src and an empty script, which is still returned as an empty text.
TEST(InlineScriptsTest, FindsOnlyScriptsWithoutASource) {
  const std::string page =
      "<html><head><script type=\"module\" crossorigin src=\"/assets/index.js\"></script>"
      "<SCRIPT>self.a=1</SCRIPT><script id=x data-src=\"no\">b()</script>"
      "<scripts>not one</scripts><script\nsrc=/x.js></script><script></script></head></html>";
  auto scripts = inlineScripts(page);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "self.a=1");
  EXPECT_EQ(scripts[1], "b()");
  EXPECT_EQ(scripts[2], "");
}

TEST(InlineScriptsTest, WritesTheHashSourceOfTheScriptText) {
  // printf 'alert(1)' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(sha256Source("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
  EXPECT_EQ(sha256Source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
}  // namespace varlune::packer
