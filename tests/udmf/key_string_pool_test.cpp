// The key text pool: texts at 8-byte steps in 100000-byte chunks that never
// move, so earlier views stay valid as the pool grows.
#include "udmf/key_string_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brennic {
namespace {

TEST(KeyStringPool, TextsStayValidAcrossChunks) {
  KeyStringPool pool;
  EXPECT_EQ(pool.ChunkCount(), 0u);
  std::string_view first = pool.Add("namespace");
  EXPECT_EQ(pool.ChunkCount(), 1u);
  EXPECT_EQ(pool.Offset(), 16u);  // 10 bytes with the terminator, rounded up to 8
  EXPECT_EQ(first.data()[first.size()], '\0');

  std::vector<std::pair<std::string_view, std::string>> added;
  for (int i = 0; added.size() < 60000; ++i) {
    std::string text = "key" + std::to_string(i) + std::string(size_t(i % 40), 'x');
    added.emplace_back(pool.Add(text), text);
  }
  EXPECT_GT(pool.ChunkCount(), 16u);  // the chunk list has grown past its first capacity
  EXPECT_EQ(first, "namespace");
  for (const auto& [view, text] : added) ASSERT_EQ(view, text);
}

TEST(KeyStringPool, TextThatWouldReachTheChunkEndOpensANewChunk) {
  KeyStringPool pool;
  pool.Add(std::string(99990 - 1, 'a'));  // offset 99992
  EXPECT_EQ(pool.Offset(), 99992u);
  pool.Add(std::string(6, 'b'));  // 99992 + 7 stays below the end
  EXPECT_EQ(pool.ChunkCount(), 1u);
  pool.Add("c");  // 100000 + 2 would reach it
  EXPECT_EQ(pool.ChunkCount(), 2u);
  EXPECT_EQ(pool.Offset(), 8u);
  std::string big(150000, 'z');
  EXPECT_EQ(pool.Add(big), big);
  EXPECT_EQ(pool.Add("d"), "d");
}

}  // namespace
}  // namespace brennic
