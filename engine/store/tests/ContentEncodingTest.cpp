#include "engine/common/ManualScheduler.hpp"
#include "engine/store/ContentEncoding.hpp"
#include "engine/store/ContentManager.hpp"

#include <gtest/gtest.h>

#include <random>

namespace varlune::store {
namespace {

std::string repetitive(std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += "INT. KITCHEN - NIGHT. Marguerite opens the window. ";
  out.resize(bytes);
  return out;
}

// Random printable text compresses by less than 10 percent.
std::string incompressible(std::size_t bytes) {
  std::mt19937 random(42);
  std::string out(bytes, ' ');
  for (auto& c : out) c = static_cast<char>(33 + random() % 94);
  return out;
}

TEST(ContentEncodingTest, ChoosesTheStoredFormBySizeAndGain) {
  const auto atThreshold = compressIfBeneficial(repetitive(5120));
  EXPECT_FALSE(atThreshold.isCompressed);
  EXPECT_EQ(atThreshold.stats.compressionRatio, 1);
  EXPECT_EQ(atThreshold.stats.compressedSize, 5120u);

  const auto above = compressIfBeneficial(repetitive(5121));
  EXPECT_TRUE(above.isCompressed);
  EXPECT_LT(above.stored.size(), 5121u * 9 / 10);
  EXPECT_EQ(above.stats.compressedSize, above.stored.size());
  EXPECT_EQ(decompressContent(above.stored)->text, repetitive(5121));

  const auto noGain = compressIfBeneficial(incompressible(6000));
  EXPECT_FALSE(noGain.isCompressed);
  EXPECT_EQ(noGain.stored, incompressible(6000));
  EXPECT_GE(noGain.stats.compressionRatio, 0.9);  // the statistics of the attempt are still reported
  EXPECT_FALSE(noGain.stats.compressed.empty());

  // 3000 two-byte characters are 6000 bytes: a candidate although only 3000 characters long.
  std::string twoByte;
  for (int i = 0; i < 3000; ++i) twoByte += "é";
  const auto wide = compressIfBeneficial(twoByte);
  EXPECT_TRUE(wide.isCompressed);
  EXPECT_EQ(wide.stats.originalSize, 6000u);
  EXPECT_EQ(decompressContent(wide.stored)->size, 6000u);
}

TEST(ContentEncodingTest, DecodingFailuresYieldNothing) {
  EXPECT_EQ(decompressContent("")->size, 0u);
  const std::string stored = compressText(repetitive(8000));
  EXPECT_FALSE(decompressContent(stored.substr(0, stored.size() / 2)).has_value());  // end code missing
  EXPECT_FALSE(decompressContent(compressText("")).has_value());  // decodes to the empty text
}

TEST(ContentManagerTest, CachesByScriptAndNeverServesAReplacedContent) {
  ManualScheduler clock;
  ContentManager manager(clock);
  const std::string text = repetitive(20000);
  const StoredContent stored = manager.storeContent("script-a", text);
  EXPECT_TRUE(stored.strategy.isCompressed);
  EXPECT_FALSE(stored.strategy.isChunked);
  EXPECT_EQ(stored.strategy.originalSize, 20000u);
  EXPECT_EQ(stored.strategy.storedSize, stored.stored.size());

  EXPECT_EQ(manager.loadContent("script-a", stored.stored, true).value(), text);
  EXPECT_EQ(manager.decompressedCache().stats().hits, 1u);

  // Replication replaced the stored content behind the caches' back: it must be decoded afresh.
  const std::string replicated = repetitive(30000);
  const std::string replicatedStored = compressText(replicated);
  EXPECT_EQ(manager.loadContent("script-a", replicatedStored, true).value(), replicated);
  EXPECT_EQ(manager.decompressedCache().stats().hits, 1u);
  EXPECT_EQ(manager.loadContent("script-a", replicatedStored, true).value(), replicated);
  EXPECT_EQ(manager.decompressedCache().stats().hits, 2u);

  const auto broken = manager.loadContent("script-b", replicatedStored.substr(0, 100), true);
  ASSERT_FALSE(broken.success());
  EXPECT_EQ(broken.error(), "Failed to decompress content for script script-b");

  EXPECT_EQ(manager.loadContent("script-c", "", true).value(), "");
  const StoredContent empty = manager.storeContent("script-c", "");
  EXPECT_EQ(empty.stored, "");
  EXPECT_EQ(manager.compressedCache().peek("script-c"), nullptr);  // empty content leaves the caches alone
}

TEST(ContentManagerTest, KeepsTheStoredFormOfAnUnchangedTextAndEncodesAChangedOne) {
  ManualScheduler clock;
  ContentManager manager(clock);
  const std::string text = repetitive(20000);
  const StoredContent first = manager.storeContent("script-a", text);
  const std::size_t hits = manager.compressedCache().stats().hits;
  const StoredContent again = manager.storeContent("script-a", text);
  EXPECT_EQ(again.stored, first.stored);
  EXPECT_TRUE(again.strategy.isCompressed);
  EXPECT_EQ(again.strategy.originalSize, first.strategy.originalSize);
  EXPECT_EQ(again.strategy.storedSize, first.strategy.storedSize);
  EXPECT_EQ(manager.compressedCache().stats().hits, hits + 1);  // taken from the cache, not encoded again

  // A text read from a stored form another writer made keeps that form, which decodes to it.
  const std::string replicated = repetitive(30000);
  const std::string replicatedStored = compressText(replicated);
  ASSERT_EQ(manager.loadContent("script-a", replicatedStored, true).value(), replicated);
  const StoredContent kept = manager.storeContent("script-a", replicated);
  EXPECT_EQ(kept.stored, replicatedStored);
  EXPECT_EQ(decompressContent(kept.stored)->text, replicated);

  // One character changed: encoded afresh, and it decodes to the new text.
  std::string edited = replicated;
  edited[15000] = 'X';
  const StoredContent encoded = manager.storeContent("script-a", edited);
  EXPECT_NE(encoded.stored, replicatedStored);
  EXPECT_EQ(decompressContent(encoded.stored)->text, edited);
  EXPECT_EQ(manager.loadContent("script-a", encoded.stored, true).value(), edited);

  // Another script with the same text is not answered from this script's entries.
  const std::size_t before = manager.compressedCache().stats().hits;
  EXPECT_EQ(decompressContent(manager.storeContent("script-b", edited).stored)->text, edited);
  EXPECT_EQ(manager.compressedCache().stats().hits, before);
}

TEST(ContentCacheTest, EvictsLeastRecentlyUsedAndKeepsOversizedEntries) {
  ContentCache cache(10);
  cache.set("a", "aaaa", "1", 1);
  cache.set("b", "bbbb", "1", 2);
  ASSERT_TRUE(cache.get("a", "1", 3).has_value());  // a is now more recent than b
  cache.set("c", "cccc", "1", 4);                   // 12 > 10: b goes
  EXPECT_EQ(cache.peek("b"), nullptr);
  EXPECT_NE(cache.peek("a"), nullptr);
  EXPECT_EQ(cache.peek("a")->accessCount, 2u);
  EXPECT_EQ(cache.peek("a")->lastAccessed, 3);
  EXPECT_EQ(cache.stats().evictions, 1u);
  EXPECT_EQ(cache.stats().totalSize, 8u);

  cache.set("a", "aa", "2", 5);  // replacing an entry frees its old size first
  EXPECT_EQ(cache.stats().totalSize, 6u);
  EXPECT_FALSE(cache.get("a", "1", 6).has_value());  // made from another stored content

  cache.set("huge", std::string(50, 'h'), "1", 7);  // larger than the capacity: kept, nothing evicted
  EXPECT_EQ(cache.stats().entries, 3u);
  EXPECT_EQ(cache.stats().evictions, 1u);
}

}  // namespace
}  // namespace varlune::store
