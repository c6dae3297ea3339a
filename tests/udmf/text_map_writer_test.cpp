// The TEXTMAP writer: the exact text of small maps, block headers with and
// without index comments, references written from the (renumbered) record
// fields, and the vertex check.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "udmf/text_map.h"

namespace brennic::test {
namespace {

const char* const kSmallMap =
    "namespace = \"zdoom\";\n"
    "thing { x = 32.0; y = 64.0; type = 1; }\n"
    "vertex { x = 0.0; y = 0.0; } vertex { x = 0; y = 64; zfloor = 8.0; } vertex { x = 64; y = 0; "
    "}\n"
    "linedef { v1 = 0; v2 = 1; sidefront = 0; blocking = true; }\n"
    "linedef { v2 = 2; v1 = 1; sideback = 0; sidefront = 1; twosided = true; }\n"
    "linedef { v1 = 2; v2 = 0; comment = \"open\"; }\n"
    "sidedef { texturemiddle = \"STARTAN2\"; sector = 0; } sidedef { sector = 0; }\n"
    "sector { texturefloor = \"FLAT1\"; heightceiling = 128; }\n";

TEST(TextMapWriter, WritesBlocksWithIndexComments) {
  EXPECT_EQ(
      WriteUdmfText(ReadUdmfMap(kSmallMap), true),
      "namespace = \"zdoom\";\n"
      "thing // 0\n{\nx = 32.0;\ny = 64.0;\ntype = 1;\n}\n\n"
      "vertex // 0\n{\nx = 0.0;\ny = 0.0;\n}\n\n"
      "vertex // 1\n{\nx = 0;\ny = 64;\nzfloor = 8.0;\n}\n\n"
      "vertex // 2\n{\nx = 64;\ny = 0;\n}\n\n"
      "linedef // 0\n{\nv1 = 0;\nv2 = 1;\nsidefront = 0;\nblocking = true;\n}\n\n"
      "linedef // 1\n{\nv1 = 1;\nv2 = 2;\nsidefront = 1;\nsideback = 0;\ntwosided = true;\n}\n\n"
      "linedef // 2\n{\nv1 = 2;\nv2 = 0;\ncomment = \"open\";\n}\n\n"
      "sidedef // 0\n{\nsector = 0;\ntexturemiddle = \"STARTAN2\";\n}\n\n"
      "sidedef // 1\n{\nsector = 0;\n}\n\n"
      "sector // 0\n{\ntexturefloor = \"FLAT1\";\nheightceiling = 128;\n}\n\n");
}

TEST(TextMapWriter, BareBlockNamesWithoutComments) {
  std::string text =
      WriteUdmfText(ReadUdmfMap("namespace = \"zdoom\"; vertex { x = 1; } sector { }"));
  // No things: the top-level pairs run straight into the vertex blocks.
  EXPECT_EQ(text, "namespace = \"zdoom\";\nvertex\n{\nx = 1;\n}\n\nsector\n{\n}\n\n");
}

// What the reader does not convert is written back: top-level pairs found
// between or after the blocks follow the first ones, in reading order, and
// blocks of other kinds follow the five known kinds, in reading order.
TEST(TextMapWriter, KeepsUnknownBlocksAndLaterTopLevelPairs) {
  std::string text = WriteUdmfText(
      ReadUdmfMap("namespace = \"zdoom\"; Plugin { Version = +2; } sector { }"
                  " user_late = 1e+3; vertex { x = 1; } extra { } comment = \"end\";"),
      true);
  EXPECT_EQ(text,
            "namespace = \"zdoom\";\nuser_late = 1e+3;\ncomment = \"end\";\n"
            "vertex // 0\n{\nx = 1;\n}\n\n"
            "sector // 0\n{\n}\n\n"
            "Plugin // 0\n{\nVersion = +2;\n}\n\n"
            "extra // 1\n{\n}\n\n");
}

// Cleanup and the node builder renumber vertices, sides and sectors; the
// writer takes those references from the fields and everything else from the
// kept pairs.
TEST(TextMapWriter, ReferencesComeFromTheRecords) {
  MapData map = ReadUdmfMap(kSmallMap);
  // As the node builder may leave it: the map vertices reordered (each still
  // leading to its own block) and a split vertex after MapVertexCount.
  std::swap(map.VertexList[0], map.VertexList[2]);
  map.VertexList.push_back({5, 5, 0});
  map.MapVertexCount = 3;
  map.LineList[0].v1 = 2;
  map.LineList[0].sidefront = 1;
  map.LineList[1].sideback = -1;
  map.SideList[1].sector = 7;
  std::string text = WriteUdmfText(map, true);
  EXPECT_NE(
      text.find(
          "vertex // 0\n{\nx = 64;\ny = 0;\n}\n\nvertex // 1\n{\nx = 0;\ny = 64;\nzfloor = 8.0;\n}"
          "\n\nvertex // 2\n{\nx = 0.0;\ny = 0.0;\n}\n\nlinedef"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("linedef // 0\n{\nv1 = 2;\nv2 = 1;\nsidefront = 1;\nblocking"),
            std::string::npos);
  EXPECT_NE(text.find("linedef // 1\n{\nv1 = 1;\nv2 = 2;\nsidefront = 1;\ntwosided"),
            std::string::npos);
  EXPECT_NE(text.find("sidedef // 1\n{\nsector = 7;\n}"), std::string::npos);
}

TEST(TextMapWriter, MapVertexWithoutBlockIsInvalid) {
  struct Case {
    const char* name;
    void (*damage)(MapData&);
  };
  const Case cases[] = {
      {"no UDMF vertex", [](MapData& m) { m.VertexList[1].udmfIndex = 0; }},
      {"index past the UDMF vertices", [](MapData& m) { m.VertexList[1].udmfIndex = 4; }},
      {"more map vertices than vertices", [](MapData& m) { m.MapVertexCount = 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapData map = ReadUdmfMap(kSmallMap);
    c.damage(map);
    TempDir dir;
    WadWriter writer(dir.File("out.wad"), false);
    try {
      WriteTextMap(map, writer, Settings{});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid vertex data.");
    }
  }
}

}  // namespace
}  // namespace brennic::test
