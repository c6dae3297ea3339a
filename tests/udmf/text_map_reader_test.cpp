// The TEXTMAP reader on snippets: which fields each key fills, which pairs
// are kept, and the script errors of malformed text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/udmf_builder.h"
#include "udmf/script_error.h"
#include "udmf/text_map.h"

namespace brennic::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reduces the kept pairs to plain strings that can be compared as a whole, keeping their order and
// any duplicates.
Pairs Texts(const std::vector<UdmfPair>& keys) {
  Pairs out;
  for (const UdmfPair& p : keys) out.emplace_back(p.key, p.value);
  return out;
}

// Takes all eight bytes, because a full name such as BIGDOOR2 has no terminating zero. Padding
// bytes become part of the string, so comparisons check them too.
std::string Name(const char (&field)[8]) { return std::string(field, 8); }
// The expected form of a short name: "mid" gets five zero bytes. The name must not exceed 8
// characters, or the unsigned subtraction wraps around.
std::string Padded(const std::string& name) { return name + std::string(8 - name.size(), '\0'); }

// Copies the bits of a float so that plane values can be compared exactly, down to the last bit
// and the sign of a zero.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// A text and the checks on the map read from it. Checks fetch records with at() or after a size
// check, so a record that was not read fails the test instead of being read out of bounds.
struct ReadCase {
  const char* name;
  std::string text;
  std::function<void(const MapData&)> check;
};

TEST(TextMapReader, SnippetTable) {
  const std::vector<ReadCase> cases = {
      {"namespace Orvane in quotes turns on line specials and ids",
       "namespace = \"Orvane\";\nlinedef { v1 = 0; v2 = 1; special = 80; arg0 = 3; arg4 = 9; id = "
       "7; }",
       [](const MapData& m) {
         EXPECT_TRUE(m.HexenSpecials);
         const Linedef& l = m.LineList.at(0);
         EXPECT_EQ(l.special, 80);
         EXPECT_EQ(l.args[0], 3);
         EXPECT_EQ(l.args[4], 9);
         EXPECT_EQ(l.ids, std::vector<int32_t>{7});
         // The vertex references fill v1 and v2 but are not among the kept pairs. The others are
         // kept as their source text, in source order.
         EXPECT_EQ(Texts(l.keys),
                   (Pairs{{"special", "80"}, {"arg0", "3"}, {"arg4", "9"}, {"id", "7"}}));
         // The value keeps its quotes, which is what tells "Orvane" from the bare word tested
         // further down.
         EXPECT_EQ(Texts(m.MapKeys), (Pairs{{"namespace", "\"Orvane\""}}));
       }},
      {"namespace compared without case", "NameSpace = \"hEXEN\"; linedef { special = 5; }",
       [](const MapData& m) {
         EXPECT_TRUE(m.HexenSpecials);
         EXPECT_EQ(m.LineList.at(0).special, 5);
       }},
      {"bare Orvane is not the namespace; specials only kept",
       "namespace = Orvane; linedef { special = 80; id = 7; arg0 = 1; }",
       [](const MapData& m) {
         EXPECT_FALSE(m.HexenSpecials);
         const Linedef& l = m.LineList.at(0);
         // Without the namespace the number does not reach the field, but its pair is still kept,
         // so the text can be written back complete.
         EXPECT_EQ(l.special, 0);
         EXPECT_EQ(l.args[0], 0);
         EXPECT_TRUE(l.ids.empty());
         EXPECT_EQ(Texts(l.keys), (Pairs{{"special", "80"}, {"id", "7"}, {"arg0", "1"}}));
       }},
      {"a later namespace overrides an earlier one; ZDoomTranslated carries Doom numbers",
       "namespace = \"Vavoom\"; comment = \"x\"; namespace = \"ZDoomTranslated\"; thing { }",
       [](const MapData& m) {
         // "Vavoom" alone would turn the specials on; the last leading namespace decides, yet both
         // pairs stay in the map's keys.
         EXPECT_FALSE(m.HexenSpecials);
         EXPECT_EQ(Texts(m.MapKeys), (Pairs{{"namespace", "\"Vavoom\""},
                                            {"comment", "\"x\""},
                                            {"namespace", "\"ZDoomTranslated\""}}));
       }},
      {"the editors' namespace zdoom turns on line specials and ids, in any case",
       "namespace = \"ZDoom\"; linedef { special = 181; arg1 = 2; id = 4; }",
       [](const MapData& m) {
         EXPECT_TRUE(m.HexenSpecials);
         const Linedef& l = m.LineList.at(0);
         EXPECT_EQ(l.special, 181);
         EXPECT_EQ(l.args[1], 2);
         EXPECT_EQ(l.ids, (std::vector<int32_t>{4}));
       }},
      {"moreids before sidefront; ids after the id key in any order",
       "namespace = \"Hexen\";\nlinedef { v1 = 4; moreids = \"5 0x10 010 -1 3000000000 x\"; "
       "sidefront = 2;"
       " id = 3; blocking = true; }",
       [](const MapData& m) {
         // The id key comes first in the expected ids although moreids stands before it in the
         // text. Pieces of moreids follow the C number prefixes: 0x10 is 16 and 010 is octal 8.
         const Linedef& l = m.LineList.at(0);
         EXPECT_EQ(l.v1, 4);
         // A reference without a key stays -1, here v2 and sideback.
         EXPECT_EQ(l.v2, -1);
         EXPECT_EQ(l.sidefront, 2);
         EXPECT_EQ(l.sideback, -1);
         // -1 and the piece beyond 32 bits are skipped; x reads as 0.
         EXPECT_EQ(l.ids, (std::vector<int32_t>{3, 5, 16, 8, 0}));
         EXPECT_EQ(Texts(l.keys), (Pairs{{"moreids", "\"5 0x10 010 -1 3000000000 x\""},
                                         {"id", "3"},
                                         {"blocking", "true"}}));
       }},
      {"line id -1 gives no id; flags only from the bare word true",
       "namespace = \"hexen\"; linedef { id = -1; blocking = false; blockmonsters = \"true\";"
       " TwoSided = TRUE; }",
       [](const MapData& m) {
         const Linedef& l = m.LineList.at(0);
         EXPECT_TRUE(l.ids.empty());
         // Only TwoSided = TRUE sets its bit: key and value are compared without case, but false
         // and the quoted "true" set nothing. All four pairs are kept regardless.
         EXPECT_EQ(l.flags, 0x4);
         EXPECT_EQ(l.keys.size(), 4u);
       }},
      {"thing keys and conversions",
       "thing { X = 16.5; y = -8; angle = 70000; pitch = -5; type = 3004; height = 1.9;"
       " special = \"abc\"; arg2 = 12; arg5 = 1; foo = bar; }",
       [](const MapData& m) {
         const Thing& t = m.ThingList.at(0);
         // Coordinates are fixed point with 16 fraction bits, so 16.5 becomes 16 * 65536 plus half
         // of 65536.
         EXPECT_EQ(t.x, 16 * 65536 + 32768);
         EXPECT_EQ(t.y, -8 * 65536);
         // Angles keep the low 16 bits: 70000 becomes 4464 without an error.
         EXPECT_EQ(t.angle, int16_t(70000 - 65536));
         EXPECT_EQ(t.pitch, -5);
         EXPECT_EQ(t.type, 3004);
         // The field is a float, but the value is cut to a whole number first, so 1.9 gives 1.
         EXPECT_EQ(t.height, 1.0f);
         // A value that is not a number reads as 0 and raises no error.
         EXPECT_EQ(t.special, 0);
         // A thing's args are filled without any namespace, unlike those of a line.
         EXPECT_EQ(t.args[2], 12);
         EXPECT_EQ(t.keys.size(), 10u);  // every thing key is kept
         EXPECT_EQ(Texts(t.keys).back(), (std::pair<std::string, std::string>{"foo", "bar"}));
       }},
      {"fixed coordinates round to nearest, ties to even",
       "vertex { x = -32768; y = 0.00001; } vertex { x = 0.00000762939453125; y = "
       "0.00002288818359375; }"
       " vertex { zfloor = 16; }",
       [](const MapData& m) {
         ASSERT_EQ(m.VertexList.size(), 3u);
         // The lowest coordinate allowed: -32768 * 65536 is exactly the smallest 32-bit integer.
         EXPECT_EQ(m.VertexList[0].x, INT32_MIN);
         EXPECT_EQ(m.VertexList[0].y, 1);  // 0.65536
         EXPECT_EQ(m.VertexList[1].x, 0);  // 0.5
         EXPECT_EQ(m.VertexList[1].y, 2);  // 1.5
         // A block without x or y gives 0; vertex i leads to the (i+1)-th extra.
         EXPECT_EQ(m.VertexList[2].x, 0);
         EXPECT_EQ(m.VertexList[2].udmfIndex, 3);
         // Vertex heights are scaled by 65536 like coordinates but stored as floating point, so 16
         // gives 1048576.
         EXPECT_EQ(m.UdmfVertices[2].zfloor, 16.0 * 65536);
         // The value of a missing zceiling, which is not scaled by 65536.
         EXPECT_EQ(m.UdmfVertices[2].zceiling, 100000.0);
         EXPECT_EQ(Texts(m.UdmfVertices[0].keys), (Pairs{{"x", "-32768"}, {"y", "0.00001"}}));
       }},
      {"sidedef names and offsets; sector reference not kept",
       "sidedef { sector = 3; texturetop = \"BIGDOOR2\"; texturemiddle = 'mid'; texturebottom = "
       "VERYLONGNAME;"
       " offsetx_mid = -3; offsety_mid = 65537; light = 16; }"
       " sidedef { }",
       [](const MapData& m) {
         const Sidedef& s = m.SideList.at(0);
         EXPECT_EQ(s.sector, 3);
         // Eight characters fill the field completely and leave no room for a zero.
         EXPECT_EQ(Name(s.toptexture), "BIGDOOR2");
         // Single quotes are taken off just as double quotes are.
         EXPECT_EQ(Name(s.midtexture), Padded("mid"));
         // Names longer than eight characters are cut: VERYLONGNAME keeps VERYLONG.
         EXPECT_EQ(Name(s.bottomtexture), "VERYLONG");
         EXPECT_EQ(s.textureoffset, -3);
         // Offsets keep the low 16 bits, so 65537 wraps to 1.
         EXPECT_EQ(s.rowoffset, 1);
         EXPECT_EQ(s.keys.size(), 6u);
         EXPECT_EQ(Texts(s.keys).front().first, "texturetop");
         const Sidedef& e = m.SideList.at(1);
         // An empty block gives the defaults: no sector, and "-" as texture name.
         EXPECT_EQ(e.sector, -1);
         EXPECT_EQ(Name(e.toptexture), Padded("-"));
         EXPECT_EQ(Name(e.midtexture), Padded("-"));
       }},
      {"sector fields, ids and flat planes",
       "sector { textureceiling = \"F_SKY001\"; texturefloor = \"flat1\"; heightceiling = 128.9;"
       " heightfloor = -8.7; special = 9; lightlevel = 1.9; moreids = \"0 5\"; id = 70000;"
       " floorplane_a = 0; floorplane_b = 0; floorplane_c = 1; }",
       [](const MapData& m) {
         const Sector& s = m.SectorList.at(0);
         EXPECT_EQ(Name(s.ceilingpic), "F_SKY001");
         EXPECT_EQ(Name(s.floorpic), Padded("flat1"));
         EXPECT_EQ(s.ceilingheight, 128);
         // Heights are cut toward zero, not rounded down: -8.7 gives -8 and not -9.
         EXPECT_EQ(s.floorheight, -8);
         EXPECT_EQ(s.special, 9);
         EXPECT_EQ(s.lightlevel, 1);
         // The tag holds only the low 16 bits, 4464, while the ids list below keeps the full
         // 70000.
         EXPECT_EQ(s.tag, int16_t(70000 - 65536));
         // The id key comes first although moreids stands earlier in the text, and the 0 in
         // moreids is dropped for a sector.
         EXPECT_EQ(s.ids, (std::vector<int32_t>{70000, 5}));
         // Three of the four floor plane keys: the flat floor.
         EXPECT_EQ(s.floorPlane.c, 1.0f);
         // The flat plane takes the height already cut to -8, not the -8.7 of the text. The
         // ceiling is mirrored: c is -1 and d the negated height.
         EXPECT_EQ(s.floorPlane.d, -8.0f);
         EXPECT_EQ(s.ceilingPlane.c, -1.0f);
         EXPECT_EQ(s.ceilingPlane.d, -128.0f);
         EXPECT_EQ(s.keys.size(), 11u);
       }},
      {"heights far outside 16 bits keep the low bits of their truncation",
       "sector { heightfloor = -70000.5; heightceiling = 1e300; floorplane_a = 0; floorplane_b = 0;"
       " floorplane_c = 1e300; floorplane_d = 0; }",
       [](const MapData& m) {
         // -70000.5 is cut to -70000, whose low 16 bits read as a signed number are -4464.
         EXPECT_EQ(m.SectorList.at(0).floorheight, int16_t(-70000 + 2 * 65536));
         EXPECT_EQ(m.SectorList.at(0).ceilingheight, 0);  // 1e300 is a multiple of 65536
       }},
      {"sector defaults; id 0 gives no id", "sector { id = 0; }",
       [](const MapData& m) {
         // For a sector 0 means no id; for a line that is -1. A missing flat name is all zero
         // bytes, where a sidedef has "-".
         const Sector& s = m.SectorList.at(0);
         EXPECT_EQ(s.lightlevel, 160);
         EXPECT_TRUE(s.ids.empty());
         EXPECT_EQ(Name(s.floorpic), Padded(""));
         EXPECT_EQ(s.floorPlane.d, 0.0f);
       }},
      {"sector planes from keys go through the fast inverse square root",
       "sector { floorplane_a = 0.0; floorplane_b = -0.5; floorplane_c = 1.0; floorplane_d = -32.0;"
       " CeilingPlane_D = 256; ceilingplane_c = -2; ceilingplane_b = 0; ceilingplane_a = 0; }",
       [](const MapData& m) {
         // Expected bits worked out by hand with float arithmetic.
         const Plane& f = m.SectorList.at(0).floorPlane;
         // The coefficients are scaled by an approximate inverse length, so exact division would
         // give other bits. For (0, -0.5, 1) the true factor is about 0.89443, while the expected
         // c is about 0.89457. The sign of d is turned as well: -32 in the text becomes about
         // +28.63.
         EXPECT_EQ(Bits(f.a), 0x00000000u);
         EXPECT_EQ(Bits(f.b), 0xbee502b2u);
         EXPECT_EQ(Bits(f.c), 0x3f6502b2u);
         EXPECT_EQ(Bits(f.d), 0x41e502b2u);
         const Plane& c = m.SectorList.at(0).ceilingPlane;
         // The length is exactly 2, yet c comes out near -1.0017 and d near -128.22 instead of -1
         // and -128. The keys stand in reverse order and mixed case, which must not matter.
         EXPECT_EQ(Bits(c.c), 0xbf803791u);
         EXPECT_EQ(Bits(c.d), 0xc3003791u);
       }},
      {"unknown blocks and later top-level pairs are kept; other tokens walked one by one",
       "plugin { a = 1; b = \"thing\"; } wrap { thing { type = 7; } } Sector { } junk;"
       " late = 2; Extra_2 { } namespace = \"hexen\"; linedef { special = 5; } = { c = 3; }",
       [](const MapData& m) {
         // The only thing is the one inside wrap; the quoted "thing" in plugin is a value and
         // starts no block.
         ASSERT_EQ(m.ThingList.size(), 1u);
         EXPECT_EQ(m.ThingList[0].type, 7);
         EXPECT_EQ(m.SectorList.size(), 1u);
         // A namespace after the blocks is kept apart and changes nothing
         // read; a pair inside braces without a name is kept as a top-level
         // pair.
         EXPECT_EQ(Texts(m.MapKeys), (Pairs{{"late", "2"}, {"c", "3"}}));
         // The namespace stands before the linedef but after the first blocks, so it is too late
         // to turn on specials, and the line's special stays 0.
         EXPECT_EQ(Texts(m.LateNamespaceKeys), (Pairs{{"namespace", "\"hexen\""}}));
         EXPECT_FALSE(m.HexenSpecials);
         EXPECT_EQ(m.LineList.at(0).special, 0);
         // wrap holds a block, not pairs: walked over, its thing read.
         ASSERT_EQ(m.UnknownBlocks.size(), 2u);
         EXPECT_EQ(m.UnknownBlocks[0].name, "plugin");
         EXPECT_EQ(Texts(m.UnknownBlocks[0].keys), (Pairs{{"a", "1"}, {"b", "\"thing\""}}));
         // The name of an unknown block keeps its case, and a block without pairs is kept too.
         EXPECT_EQ(m.UnknownBlocks[1].name, "Extra_2");
         EXPECT_TRUE(m.UnknownBlocks[1].keys.empty());
       }},
      {"signed numbers: a plus that begins a number or follows its exponent letter",
       "vertex { x = +16; y = -8; zfloor = 1e+2; zceiling = +.5E+1; }"
       " thing { type = +3004; angle = 2.7e+1; }",
       [](const MapData& m) {
         EXPECT_EQ(m.VertexList.at(0).x, 16 * 65536);
         EXPECT_EQ(m.VertexList.at(0).y, -8 * 65536);
         // 1e+2 has to arrive as one token; split at the plus it would leave a broken number and a
         // missing semicolon.
         EXPECT_EQ(m.UdmfVertices.at(0).zfloor, 100.0 * 65536);
         EXPECT_EQ(m.UdmfVertices.at(0).zceiling, 5.0 * 65536);
         EXPECT_EQ(Texts(m.UdmfVertices.at(0).keys),
                   (Pairs{{"x", "+16"}, {"y", "-8"}, {"zfloor", "1e+2"}, {"zceiling", "+.5E+1"}}));
         EXPECT_EQ(m.ThingList.at(0).type, 3004);
         EXPECT_EQ(m.ThingList.at(0).angle, 27);
       }},
      {"of two moreids the last counts; a second id empties the ids",
       "namespace = \"hexen\"; linedef { moreids = \"1 2\"; id = 5; moreids = \"3\"; id = 6; }"
       " sector { id = 9; moreids = \"4\"; id = 8; moreids = \"7 0\"; }",
       [](const MapData& m) {
         // A moreids value takes effect only after the whole block: id = 6 discards the 5, then
         // the last moreids adds 3. For the sector the 0 is dropped again, and the tag follows the
         // last id.
         EXPECT_EQ(m.LineList.at(0).ids, (std::vector<int32_t>{6, 3}));
         EXPECT_EQ(m.SectorList.at(0).ids, (std::vector<int32_t>{8, 7}));
         EXPECT_EQ(m.SectorList.at(0).tag, 8);
         // Overruled duplicates are still kept as pairs.
         EXPECT_EQ(m.LineList.at(0).keys.size(), 4u);
       }},
      {"comments and CRLF between tokens",
       "// header\r\nnamespace /* ns */ = \"zdoom\";\r\nthing // first\r\n{\r\n\ttype = 1; /* x = "
       "5; */\r\n}\r\n",
       [](const MapData& m) {
         ASSERT_EQ(m.ThingList.size(), 1u);
         // The x inside the comment must not show up as a key.
         EXPECT_EQ(Texts(m.ThingList[0].keys), (Pairs{{"type", "1"}}));
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for each case, because the reader fills the one it is given.
    MapData map;
    ReadUdmfText(c.text, map);
    c.check(map);
  }
}

// A malformed text with the line and message it must report. The loop below adds the "Script
// error" header around them.
struct ErrorCase {
  const char* name;
  std::string text;
  int line;
  std::string message;
};

// Runs through the alphabet instead of repeating one letter, so that a token cut at a wrong offset
// shows up as different text in the message.
std::string LongToken(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

TEST(TextMapReader, ErrorTable) {
  const std::string missing = "Missing string (unexpected end of file).";
  // Longer than two tokens of 4095 characters. The first piece is taken as the key or value, and
  // the second, starting at offset 4095, stands where '=' or ';' is due. The message is itself cut
  // to 2047 characters: 19 of fixed text and 2028 of the token, with no closing quote.
  const std::string token = LongToken(10000);
  // The garbage case gives its length, 14, because the text contains a zero byte that would end a
  // plain literal. Zero, 0x01 and the high bytes only separate words, so 0x7f is the first token
  // after the block name.
  const std::vector<ErrorCase> cases = {
      {"empty TEXTMAP", "", 1, missing},
      {"only top-level assignments", "namespace = \"zdoom\";\n", 2, missing},
      {"only comments", "// nothing\n/* here */", 2, missing},
      {"missing semicolon", "thing {\nx = 1\n}", 3, "Expected ';', got '}'."},
      {"missing opening brace", "thing x = 1; }", 1, "Expected '{', got 'x'."},
      {"missing equals", "thing { x 1; }", 1, "Expected '=', got '1'."},
      {"missing closing brace", "thing { x = 1;\n", 2, missing},
      {"missing value", "thing { x = ", 1, missing},
      // Line feeds inside a string are dropped without being counted.
      {"unterminated string", "thing { type = \"abc;\n}\n", 1, missing},
      {"unterminated comment", "thing { type = 1; /* }\n", 2, missing},
      {"integer beyond 32 bits", "thing { special = 3000000000; }", 1,
       "Integer value expected for key 'special'"},
      {"integer NaN", "linedef { v1 = nan; }", 1, "Integer value expected for key 'v1'"},
      {"coordinate out of range", "vertex { x = 32767.5; }", 1,
       "Fixed point value is out of range for key 'x'\n\t32767.50 should be within [-32768,32767]"},
      {"huge number", "thing { y = -1e400; }", 1,
       "Fixed point value is out of range for key 'y'\n\t-inf should be within [-32768,32767]"},
      {"NaN coordinate", "vertex { zfloor = nan; }", 1,
       "Fixed point value is out of range for key 'zfloor'\n\tnan should be within [-32768,32767]"},
      {"float that reads as the smallest normal double",
       "sector { heightfloor = 2.2250738585072014e-308; }", 1,
       "Floating point value expected for key 'heightfloor'"},
      {"a 10000-character value", "thing { type = " + token + "; }", 1,
       ("Expected ';', got '" + token.substr(4095)).substr(0, 2047)},
      {"a 10000-character key", "thing { " + token + " = 1; }", 1,
       ("Expected '=', got '" + token.substr(4095)).substr(0, 2047)},
      {"binary garbage after a block name", std::string("sector\0\x01\xff\x80\x7f{=;", 14), 1,
       "Expected '{', got '\x7f'."},
      // "+" is a special character of the C-like syntax unless it begins a
      // number or follows the exponent letter of one.
      {"plus sign before a word", "sidedef { light = +x; }", 1, "Expected ';', got 'x'."},
      {"plus sign after a word's e", "sidedef { light = be+8; }", 1, "Expected ';', got '+8'."},
      {"block name where a key is due", "thing { thing { } }", 1, "Expected '=', got '{'."},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    UdmfReadFailure failure = ReadUdmfTextFailing(c.text);
    EXPECT_TRUE(failure.threwScriptError);
    // Compares the whole output, so any further printed line would fail the case as well.
    EXPECT_EQ(failure.output,
              "Script error, line " + std::to_string(c.line) + ":\n" + c.message + "\n");
  }
}

TEST(TextMapReader, MissingLumpDataFailsToRead) {
  TempDir dir;
  // The archive holds nothing but the map marker, so no text follows it to be read.
  WadBuilder().Add("MAP01").WriteTo(dir.File("in.wad"));
  WadReader reader(dir.File("in.wad"));
  MapData map;
  try {
    ReadTextMap(map, reader, 0);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError&) {
    // Missing data has to be told apart from malformed text. This handler stands before the
    // general one, which would otherwise take a ScriptError derived from runtime_error.
    ADD_FAILURE() << "a script error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to seek");
  }
}

// Whatever the bytes, the reader either reads them or stops with a script
// error; it never reads outside the text (run under the sanitizers).
TEST(TextMapReader, DamagedTextNeverCrashes) {
  UdmfBuilder b = UdmfFromMap([] {
    MapBuilder m;
    m.Room(0, 0, 256, 256);
    m.Thing({64, 64});
    return m;
  }());
  // Adds an id list to the valid map, so that the damage below can also strike the reading of
  // moreids.
  b.Nth("sector", 0).Set("moreids", "\"1 2 3\"");
  const std::string text = b.Text(true);
  // True if the reader stays silent or its output begins with a script error. Only ScriptError is
  // caught, so any other exception ends the test as a failure.
  auto survives = [](const std::string& t) {
    MapData map;
    testing::internal::CaptureStdout();
    try {
      ReadUdmfText(t, map);
    } catch (const ScriptError&) {
    }
    // Reached with and without an error, so every capture is ended before the next begins.
    std::string out = testing::internal::GetCapturedStdout();
    return out.empty() || out.rfind("Script error, line ", 0) == 0;
  };
  // Tries every third prefix, starting with the empty text, so the end of the text falls inside
  // words, strings, numbers and blocks alike.
  for (size_t cut = 0; cut < text.size(); cut += 3)
    ASSERT_TRUE(survives(text.substr(0, cut))) << cut;
  // A fixed seed gives the same sequence on every run, so the round number printed on failure is
  // enough to repeat the case.
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::string t = text;
    // Overwrites up to four bytes, fewer if positions coincide. Any byte value can occur, zero and
    // high bytes included.
    for (int k = 0; k < 4; ++k) t[random() % t.size()] = char(random() % 256);
    ASSERT_TRUE(survives(t)) << round;
  }
  // Last comes pure noise of 4096 bytes, drawn from the same generator, with no valid structure to
  // start from.
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = char(random() % 256);
  EXPECT_TRUE(survives(garbage));
}

}  // namespace
}  // namespace brennic::test
