// The GL node decoders turn down malformed input with a runtime error and
// never read past what they were given (the sanitizer build shows the latter).
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "output/gl_fixtures.h"
#include "output/gl_lumps_decoder.h"
#include "output/gl_node_stream_decoder.h"
#include "wad/bytes.h"

namespace brennic::test {
namespace {

// A new fixture is built for each test, so no patch carries over. Members are initialised in
// order: the lump is written from map, and the offsets follow from 2 split vertices, 2 subsectors
// and 8 segs, giving 28, 40 and 132.
class StreamDecoder : public testing::Test {
 protected:
  MapData map = SplitSquareMap();
  Bytes lump = WriteNodes(map, NodeOutput::Extended).Data("SSECTORS");
  // Where each section's count sits in the XGLN lump.
  size_t subsectorsAt = 12 + 8 * 2, segsAt = subsectorsAt + 4 + 4 * 2,
         nodesAt = segsAt + 4 + 11 * 8;

  // The body is spoiled first and compressed afterwards, so the zlib stream itself is intact and
  // the rejection must come from the checks on the inflated data. Pieces under 4 bytes have no
  // whole magic and are tried only as they are.
  void ExpectRejected(const Bytes& bad, const std::string& why) {
    EXPECT_THROW(DecodeGLNodeStream(bad, MapVertices(map)), std::runtime_error) << why;
    // The same body behind a compressed magic is rejected alike.
    if (bad.size() >= 4 && bad[0] == 'X') {
      Bytes z = {'Z', bad[1], bad[2], bad[3]};
      Bytes deflated = CompressAtOnce(Bytes(bad.begin() + 4, bad.end()));
      z.insert(z.end(), deflated.begin(), deflated.end());
      EXPECT_THROW(DecodeGLNodeStream(z, MapVertices(map)), std::runtime_error)
          << why << " (compressed)";
    }
  }
  Bytes Patched(size_t at, uint32_t value) {
    Bytes bad = lump;
    PutU32(bad.data() + at, value);
    return bad;
  }
};

TEST_F(StreamDecoder, RejectsEveryTruncation) {
  // 132 + 4 + 32 = 168 bytes. If the layout moved, Patched would hit other fields and the
  // rejections would prove nothing.
  ASSERT_EQ(lump.size(), nodesAt + 4 + 32);
  ASSERT_NO_THROW(DecodeGLNodeStream(lump, MapVertices(map)));
  for (size_t n = 0; n < lump.size(); ++n)
    ExpectRejected(Bytes(lump.begin(), lump.begin() + n), std::to_string(n));
  Bytes compressed = WriteNodes(map, NodeOutput::Compressed).Data("SSECTORS");
  for (size_t n = 0; n < compressed.size(); ++n)
    EXPECT_THROW(
        DecodeGLNodeStream(Bytes(compressed.begin(), compressed.begin() + n), MapVertices(map)),
        std::runtime_error)
        << n;
}

TEST_F(StreamDecoder, RejectsBadHeadersCountsAndReferences) {
  Bytes magic = lump;
  magic[3] = 'Q';
  ExpectRejected(magic, "bad magic");
  Bytes longer = lump;
  longer.push_back(0);
  ExpectRejected(longer, "a byte after the nodes");
  // EXPECT_THROW accepts only a runtime_error here, so a huge count must be refused before it can
  // end in std::bad_alloc.
  ExpectRejected(Patched(8, 0xFFFFFFFF), "new vertex count");
  ExpectRejected(Patched(subsectorsAt, 0xFFFFFFFF), "subsector count");
  ExpectRejected(Patched(segsAt, 0xFFFFFFFF), "seg count");
  ExpectRejected(Patched(nodesAt, 0xFFFFFFFF), "node count");
  ExpectRejected(Patched(4, 5), "more map vertices than the map has");
  // The first subsector has 4 segs; 5 + 4 makes 9, but there are 8. In the next two, vertices 0 to
  // 5 and segs 0 to 7 exist, so 6 and 8 are the first bad numbers.
  ExpectRejected(Patched(subsectorsAt + 4, 5), "seg counts that do not add up");
  ExpectRejected(Patched(segsAt + 4, 6), "seg vertex past the vertices");
  ExpectRejected(Patched(segsAt + 8, 8), "partner past the segs");
  // Child 0 without the subsector bit means node 0, the only node, so a walk from the root would
  // never end.
  ExpectRejected(Patched(nodesAt + 4 + 24, 0), "a node that is its own child");
  ExpectRejected(Patched(nodesAt + 4 + 28, kSubsectorBit | 2), "subsector past the subsectors");
  Bytes corrupt = WriteNodes(map, NodeOutput::Compressed).Data("SSECTORS");
  corrupt[4] ^= 0xFF;
  EXPECT_THROW(DecodeGLNodeStream(corrupt, MapVertices(map)), std::runtime_error);
}

class LumpsDecoder : public testing::TestWithParam<NodeOutput> {
 protected:
  MapData map = SplitSquareMap();
  ReadWad wad = WriteNodes(map, GetParam());
  Bytes vert = wad.Data("GL_VERT"), segs = wad.Data("GL_SEGS"), ssect = wad.Data("GL_SSECT"),
        nodes = wad.Data("GL_NODES");
  bool v5 = GetParam() == NodeOutput::LumpsV5;

  DecodedGLTree Decode() { return DecodeGLLumps({vert, segs, ssect, nodes}, MapVertices(map)); }
  void PutField(Bytes& lump, size_t at, uint32_t value, bool wide) {
    if (wide)
      PutU32(lump.data() + at, value);
    else
      PutU16(lump.data() + at, uint16_t(value));
  }
};

TEST_P(LumpsDecoder, RejectsTruncatedLumps) {
  ASSERT_NO_THROW(Decode());
  for (Bytes* lump : {&vert, &segs, &ssect, &nodes}) {
    Bytes whole = *lump;
    // Three bytes are fewer than the smallest record, the 4-byte v2 subsector, so each cut leaves
    // a broken last record.
    for (size_t cut = 1; cut < 4 && cut <= whole.size(); ++cut) {
      lump->assign(whole.begin(), whole.end() - cut);
      EXPECT_THROW(Decode(), std::runtime_error) << cut;
    }
    *lump = whole;
  }
}

TEST_P(LumpsDecoder, RejectsBadSignaturesAndReferences) {
  // Decode reads the fixture's members, so the lump is patched in place and then put back, which
  // leaves one fault at a time.
  auto expectRejected = [&](Bytes& lump, size_t at, uint32_t value, bool wide, const char* why) {
    Bytes whole = lump;
    PutField(lump, at, value, wide);
    EXPECT_THROW(Decode(), std::runtime_error) << why;
    lump = whole;
  };
  expectRejected(vert, 0, 0x33644E67, true, "signature gNd3");
  expectRejected(segs, 0, 4, v5, "map vertex 4 of 4");
  // The top bit marks a split vertex, numbered from 0 on its own; the map has two, so 2 is the
  // first missing.
  expectRejected(segs, 0, v5 ? 0x80000002u : 0x8002u, v5, "GL vertex 2 of 2");
  expectRejected(segs, v5 ? 12 : 8, 8, v5, "partner 8 of 8");
  // The field is the second record's first seg: 4 + 2 = 6 bytes in for v2, 8 + 4 = 12 for v5.
  // Starting at 5 with 4 segs, it would end at 9 of 8.
  expectRejected(ssect, v5 ? 12 : 6, 5, v5, "second subsector's segs run past the end");
  expectRejected(nodes, 24, 0, v5, "node 0 as its own child");
  expectRejected(nodes, v5 ? 28 : 26, v5 ? kSubsectorBit | 2 : 0x8002u, v5, "subsector 2 of 2");
}

INSTANTIATE_TEST_SUITE_P(Versions, LumpsDecoder,
                         testing::Values(NodeOutput::LumpsV2, NodeOutput::LumpsV5),
                         [](const auto& info) {
                           return info.param == NodeOutput::LumpsV5 ? "v5" : "v2";
                         });

}  // namespace
}  // namespace brennic::test
