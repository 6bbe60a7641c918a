// The asset store against a small interface build (testdata/dist) packed by the real asset packer.
#include "host/assets/AssetStore.hpp"
#include "host/assets/ContentType.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

// The packed form of testdata/dist, declared at global scope to match its definition.
const varlune::host::AssetTable& fixtureAssets();

namespace varlune::host {
namespace {

// Two digests in one string, separated by a space just as the header writes them. Changing an
// inline script in the fixture's index page changes its digest here.
constexpr std::string_view kIndexDigests =
    "'sha256-n97J4piv9251E5pOgoYeZdljiToUcYTPn87e4wcDS4s=' 'sha256-ib4xNzUW2JFx9aAh6VhxW1VDPbtyaxXereuYKsKfOK8='";

// Reads in binary mode so that line endings stay as packed. A file that cannot be opened gives an
// empty string, which then shows up as a mismatch in the comparison.
std::string fixtureFile(const std::string& path) {
  std::ifstream in("testdata/dist" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Style sources leave out 'unsafe-inline' and the connect source is fixed, so expected headers do
// not depend on how the build was configured.
SecurityPolicy testPolicy() {
  return SecurityPolicy({{"default-src", {"'self'"}},
                         {"script-src", {"'self'"}},
                         {"style-src", {"'self'"}},
                         {"connect-src", {"'self'", "https://*.example.test"}}});
}

// GoogleTest creates the fixture anew for each test, so no store is shared between tests.
class AssetStoreTest : public ::testing::Test {
 protected:
  AssetStore store{fixtureAssets(), testPolicy()};
};

TEST_F(AssetStoreTest, FollowsTheLookupRulesAndFallbacks) {
  struct Case {
    std::string requested;
    std::string served;
  };
  // In the encoded case %61 is "a" and %62 is "b", which spells "/auth/callback". "/%zz" is
  // malformed, stays as it is, matches nothing and ends at the application page.
  for (const Case& c : std::vector<Case>{
           {"/", "/index.html"},
           {"", "/index.html"},
           {"/index.html", "/index.html"},
           {"/auth/callback", "/auth/callback.html"},
           {"/auth/callback/", "/auth/callback.html"},
           {"/auth/callback.html", "/auth/callback.html"},
           {"/404", "/404.html"},
           {"/%61uth/call%62ack", "/auth/callback.html"},
           {"/assets/app.js", "/assets/app.js"},
           {"/assets/", "/index.html"},  // a folder with no index page: the application
           {"/projects/p-1/scripts/s-2", "/index.html"},
           {"/no/such/file.png", "/index.html"},
           {"/%zz", "/index.html"},
       }) {
    auto asset = store.getAsset(c.requested);
    // Asserted rather than expected, because the lines below dereference the asset.
    ASSERT_TRUE(asset.success()) << c.requested;
    EXPECT_EQ(asset->path, c.served) << c.requested;
    // The 404 page holds nonce placeholders that are filled on serving, so its bytes differ from
    // the file on disk.
    if (c.served != "/404.html") {
      EXPECT_EQ(asset->bytes, fixtureFile(c.served)) << c.requested;
    }
  }
}

TEST_F(AssetStoreTest, TypesByContentThenByExtension) {
  struct Case {
    std::string path;
    std::string type;
  };
  for (const Case& c : std::vector<Case>{
           {"/index.html", "text/html"},
           {"/assets/app.js", "text/javascript"},
           {"/assets/style.css", "text/css"},
           {"/docs/notes.txt", "text/plain"},
           {"/docs/data.json", "application/json"},
           {"/docs/logo.svg", "image/svg+xml"},
           {"/icon-72x72.png", "image/png"},                 // by content
           {"/fonts/Mono.ttf", "application/font-sfnt"},      // by content
           {"/favicon.ico", "image/vnd.microsoft.icon"},     // by extension
           {"/manifest.webmanifest", "text/html"},           // an extension not in the list
           {"/LICENSE", "application/octet-stream"},         // no extension
       }) {
    auto asset = store.getAsset(c.path);
    ASSERT_TRUE(asset.success()) << c.path;
    // Guards against the fallback: a missing fixture file would be answered with "/index.html" and
    // its type checked instead.
    EXPECT_EQ(asset->path, c.path);
    EXPECT_EQ(asset->contentType, c.type) << c.path;
    // The policy follows the path and not the type: the web manifest is served as text/html and
    // still must carry none.
    EXPECT_EQ(asset->contentSecurityPolicy.has_value(), c.path.ends_with(".html")) << c.path;
  }
  EXPECT_EQ(contentTypeForExtension("/a/b.mjs"), "text/javascript");
  EXPECT_EQ(contentTypeForExtension("/a/b.jsonld"), "application/ld+json");
  // The dot belongs to the folder, so the file counts as having no extension.
  EXPECT_EQ(contentTypeForExtension("/a.b/c"), "application/octet-stream");
  EXPECT_EQ(contentTypeOf("/x.svg", "\x89PNG\r\n\x1a\n"), "image/svg+xml");  // never sniffed
}

TEST_F(AssetStoreTest, AddsThePageDigestsToScriptSources) {
  auto index = store.getAsset("/index.html");
  ASSERT_TRUE(index.success());
  // Compares the complete header, so directive order, separators and the place of the digests
  // after 'self' are all fixed by this test.
  EXPECT_EQ(*index->contentSecurityPolicy, "default-src 'self'; script-src 'self' " +
                                               std::string(kIndexDigests) +
                                               "; style-src 'self'; connect-src 'self' https://*.example.test");
  auto callback = store.getAsset("/auth/callback");
  ASSERT_TRUE(callback.success());
  // This page is expected to add neither digests nor nonces, which leaves the plain policy.
  EXPECT_EQ(*callback->contentSecurityPolicy, testPolicy().header());
}

// Requests the same page twice and collects the nonces of both answers in one list, so a value
// repeated within a page or between requests fails.
TEST_F(AssetStoreTest, GivesEveryStyleNonceAFreshValueEachTime) {
  auto first = store.getAsset("/404");
  auto second = store.getAsset("/404");
  ASSERT_TRUE(first.success() && second.success());
  // Matches 32 lowercase hex digits, the written form of 16 random bytes.
  const std::regex nonce("<style nonce=\"([0-9a-f]{32})\">");
  std::vector<std::string> seen;
  for (const auto* asset : {&*first, &*second}) {
    EXPECT_EQ(asset->bytes.find("__VARLUNE_STYLE_NONCE__"), std::string::npos);
    std::string policy = *asset->contentSecurityPolicy;
    int count = 0;
    for (std::sregex_iterator it(asset->bytes.begin(), asset->bytes.end(), nonce), end; it != end; ++it) {
      const std::string value = (*it)[1];
      EXPECT_NE(policy.find("style-src 'self'"), std::string::npos);
      // The browser applies a style only if its nonce is also in the header, so each value found
      // in the page is looked up there.
      EXPECT_NE(policy.find("'nonce-" + value + "'"), std::string::npos) << policy;
      EXPECT_EQ(std::find(seen.begin(), seen.end(), value), seen.end()) << "nonce used twice: " << value;
      seen.push_back(value);
      count++;
    }
    // Without the count, a page in which the pattern matched nothing would pass the loop
    // unchecked.
    EXPECT_EQ(count, 2);
    EXPECT_NE(policy.find("'sha256-ICBkH6YvAbY3jvFWJ7629PBOJIkfRsD7j27cgy4uiY4='"), std::string::npos);
    // A style element that does not ask for a nonce must come through unchanged.
    EXPECT_NE(asset->bytes.find("<style>h1{font-size:24px}</style>"), std::string::npos);
  }
}

TEST(AssetStoreFailures, NamesThePathWhenNothingIsLeftAndSkipsCorruptEntries) {
  // Bytes that do not decompress. The request for "/about" can reach this entry through the
  // ".html" fallback, and there is no application page behind it.
  static const unsigned char garbage[] = {0x1b, 0xff, 0x00, 0x42, 0x13, 0x37};
  static const AssetEntry entries[] = {{"/about.html", garbage, sizeof garbage, {}}};
  const AssetTable table{std::span(entries)};
  AssetStore store(table, SecurityPolicy::configured());
  auto missing = store.getAsset("/about");
  ASSERT_FALSE(missing.success());
  // The message names the path as requested, not the "/about.html" tried on the way.
  EXPECT_EQ(missing.error(), "Asset `/about` not found");

  // A named table and not a temporary, because the store keeps a reference to it.
  const AssetTable empty{};
  AssetStore none(empty, SecurityPolicy::configured());
  EXPECT_EQ(none.getAsset("/").error(), "Asset `/` not found");
}

TEST(SecurityPolicyTest, TheConfiguredPolicyHoldsTheStandardDirectives) {
  const std::string header = SecurityPolicy::configured().header();
  // Only the beginning is compared, since the connect sources set for the build follow the last
  // 'self'.
  EXPECT_TRUE(header.starts_with("default-src 'self'; script-src 'self'; "
                                 "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
                                 "font-src 'self' data:; connect-src 'self'"))
      << header;
  EXPECT_EQ(header.find("unsafe-eval"), std::string::npos) << header;
}

}  // namespace
}  // namespace varlune::host
