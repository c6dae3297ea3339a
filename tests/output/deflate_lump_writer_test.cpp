// The compressed lump stream: complete zlib streams after the caller's
// prefix, whatever the body's size and however it is pushed.
#include "output/deflate_lump_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>

#include "output/deflate_decoder.h"
#include "output/gl_fixtures.h"

namespace brennic::test {
namespace {

// Writes "PFX!" then the body through the writer, `piece` bytes per Write.
Bytes DeflatedLump(const Bytes& body, size_t piece) {
  ReadWad wad = WriteAndRead([&](WadWriter& writer) {
    writer.StartLump("LUMP");
    writer.AddBytes("PFX!", 4);
    DeflateLumpWriter deflater(writer);
    for (size_t at = 0; at < body.size(); at += piece)
      deflater.Write(body.data() + at, std::min(piece, body.size() - at));
    deflater.Finish();
    writer.StoreLump("NEXT", "after", 5);
  });
  EXPECT_EQ(wad.Data("NEXT"), Bytes({'a', 'f', 't', 'e', 'r'}));
  Bytes lump = wad.Data("LUMP");
  EXPECT_EQ(Bytes(lump.begin(), lump.begin() + 4), Bytes({'P', 'F', 'X', '!'}));
  return Bytes(lump.begin() + 4, lump.end());
}

Bytes RandomBytes(size_t n) {
  std::mt19937 random(12345);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(random());
  return out;
}

TEST(DeflateLumpWriter, EmptyBodyIsAValidStream) {
  Bytes stream = DeflatedLump({}, 1);
  EXPECT_EQ(stream, CompressAtOnce({}));
  EXPECT_TRUE(InflateLumpStream(stream).empty());
}

TEST(DeflateLumpWriter, LargeBodyMatchesASingleAppend) {
  // Random bytes do not compress: the stream spans several 8192-byte buffers.
  Bytes body = RandomBytes(3 * 8192 + 1000);
  for (size_t piece : {size_t(1), size_t(4), size_t(8192), body.size()}) {
    SCOPED_TRACE(piece);
    Bytes stream = DeflatedLump(body, piece);
    EXPECT_GT(stream.size(), 3u * 8192);
    EXPECT_EQ(stream, CompressAtOnce(body));
    EXPECT_EQ(InflateLumpStream(stream), body);
  }
}

TEST(DeflateLumpWriter, StreamExactlyFillingTheBufferEndsCleanly) {
  // Search a body length whose stream ends exactly on a buffer boundary,
  // where finishing has a full buffer and nothing left to flush.
  for (size_t n = 8150; n < 8200; ++n) {
    Bytes body = RandomBytes(n);
    if (CompressAtOnce(body).size() != 8192) continue;
    EXPECT_EQ(DeflatedLump(body, 4), CompressAtOnce(body));
    return;
  }
  GTEST_SKIP() << "no body length gives a stream of exactly 8192 bytes";
}

TEST(DeflateLumpWriter, FinishesWhileAFailureUnwinds) {
  Bytes body = RandomBytes(20000);
  ReadWad wad = WriteAndRead([&](WadWriter& writer) {
    try {
      writer.StartLump("LUMP");
      DeflateLumpWriter deflater(writer);
      deflater.Write(body.data(), body.size());
      deflater.Write(nullptr, 0);
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
  });
  EXPECT_EQ(InflateLumpStream(wad.Data("LUMP")), body);
}

TEST(InflateLumpStream, RejectsBrokenStreams) {
  Bytes good = CompressAtOnce(RandomBytes(3000));
  Bytes corrupt = good;
  corrupt[0] ^= 0xFF;
  Bytes trailing = good;
  trailing.push_back(0);
  for (const Bytes& bad : {Bytes{}, Bytes(good.begin(), good.end() - 1),
                           Bytes(good.begin(), good.begin() + 100), corrupt, trailing}) {
    EXPECT_THROW(InflateLumpStream(bad), std::runtime_error) << bad.size();
  }
}

}  // namespace
}  // namespace brennic::test
