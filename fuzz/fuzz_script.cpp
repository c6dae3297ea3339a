// Any text through the script scanner, under both syntaxes and with every
// kind of read (tokens, numbers, expected tokens, marks and rewinds), and
// through the UDMF reader; a complete map the reader accepts is written
// back with the UDMF writer and must read again into the same map. Input:
// the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "map/map_data.h"
#include "udmf/script_error.h"
#include "udmf/script_scanner.h"
#include "udmf/text_map.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

using namespace brennic;
using namespace brennic::fuzz;

namespace {

// The reads a reader makes, in a fixed rotation; a rewind goes back at
// most once to each mark, so that the walk ends.
void Scan(const uint8_t* data, size_t size, bool cSyntax) {
  // Scanner state sits behind free functions, so one open and one close bracket each walk and the
  // syntax is chosen before the first read.
  SC_Open(data, size);
  SC_SetCSyntax(cSyntax);
  try {
    bool rewound = true;
    for (unsigned step = 0;; ++step) {
      bool more = true;
      // Each round of six moves forward. With tokens a b c d, none a number or "=", step 0 reads
      // a, steps 1 and 2 take nothing, step 3 marks, step 4 reads b, and step 5 goes back and
      // reads b again.
      switch (step % 6) {
        case 0:
          more = SC_NextToken();
          break;
        case 1:
          // A failed try does not mean the text is over: the next token may just not be a number.
          // The walk stops here only if the scanner is also at its end.
          more = SC_TryNumber() || !SC_AtEnd();
          break;
        case 2:
          more = SC_TryToken("=") || !SC_AtEnd();
          break;
        case 3:
          SC_Mark();
          rewound = false;
          break;
        case 4:
          more = SC_NextToken();
          break;
        default:
          if (!rewound) SC_Rewind();
          rewound = true;
          more = SC_NextToken();
      }
      // Checked before the loop can break, so the token text left by the last, failing read is
      // measured too.
      Require(SC_TokenText().size() <= kMaxTokenLength, "a token past the buffer");
      if (!more) break;
    }
    // Asks for one more token once the text has run out; a ScriptError from it ends in the catch
    // below.
    SC_MustGetToken();
  } catch (const ScriptError&) {
  }
  // Reached after a ScriptError as well, which the closed-scanner check in LLVMFuzzerTestOneInput
  // relies on.
  SC_Close();
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Compares keys by content and in order, repeats included: a=1, b=2 does not equal b=2, a=1.
Pairs Texts(const std::vector<UdmfPair>& keys) {
  Pairs out;
  for (const UdmfPair& p : keys) out.emplace_back(p.key, p.value);
  return out;
}

// Returns false only for a ScriptError; other exceptions reach the fuzzer as failures. After
// false, the map may be partly filled and must not be used.
bool ReadText(const Bytes& text, MapData& map) {
  const Bytes archive = BuildArchive({{"MAP01", {}}, {"TEXTMAP", text}, {"ENDMAP", {}}});
  WadReader reader(archive.data(), archive.size(), "fuzz.wad");
  try {
    ReadTextMap(map, reader, 0);
  } catch (const ScriptError&) {
    return false;
  }
  map.MapVertexCount = int32_t(map.VertexList.size());
  return true;
}

Bytes WrittenText(const MapData& map) {
  // The inner scope destroys the writer before the file's bytes are read back.
  MemoryFile file;
  {
    WadWriter writer(OpenMemory(file), "out.wad", false);
    WriteTextMap(map, writer, Settings());
    writer.Finish();
  }
  WadReader reader(file.bytes.data(), file.bytes.size(), "out.wad");
  return reader.ReadLump(0);
}

// Elements are matched by position, since lines refer to vertices and sides by index. Each count
// is compared before its loop, which keeps the indexing of b in range.
void RequireSameMap(const MapData& a, const MapData& b) {
  Require(Texts(a.MapKeys) == Texts(b.MapKeys) &&
              Texts(a.LateNamespaceKeys) == Texts(b.LateNamespaceKeys) &&
              a.HexenSpecials == b.HexenSpecials,
          "top-level pairs");
  Require(a.UnknownBlocks.size() == b.UnknownBlocks.size(), "unknown block count");
  for (size_t i = 0; i < a.UnknownBlocks.size(); ++i)
    Require(a.UnknownBlocks[i].name == b.UnknownBlocks[i].name &&
                Texts(a.UnknownBlocks[i].keys) == Texts(b.UnknownBlocks[i].keys),
            "an unknown block");
  Require(a.ThingList.size() == b.ThingList.size(), "thing count");
  for (size_t i = 0; i < a.ThingList.size(); ++i)
    Require(a.ThingList[i].x == b.ThingList[i].x && a.ThingList[i].y == b.ThingList[i].y &&
                Texts(a.ThingList[i].keys) == Texts(b.ThingList[i].keys),
            "a thing");
  Require(a.VertexList.size() == b.VertexList.size(), "vertex count");
  for (size_t i = 0; i < a.VertexList.size(); ++i)
    Require(a.VertexList[i].x == b.VertexList[i].x && a.VertexList[i].y == b.VertexList[i].y &&
                Texts(a.UdmfVertices[i].keys) == Texts(b.UdmfVertices[i].keys),
            "a vertex");
  Require(a.LineList.size() == b.LineList.size(), "line count");
  for (size_t i = 0; i < a.LineList.size(); ++i) {
    const Linedef &x = a.LineList[i], &y = b.LineList[i];
    Require(x.v1 == y.v1 && x.v2 == y.v2 && x.sidefront == y.sidefront &&
                x.sideback == y.sideback && x.flags == y.flags && x.ids == y.ids &&
                Texts(x.keys) == Texts(y.keys),
            "a line");
  }
  Require(a.SideList.size() == b.SideList.size(), "side count");
  for (size_t i = 0; i < a.SideList.size(); ++i)
    Require(a.SideList[i].sector == b.SideList[i].sector &&
                Texts(a.SideList[i].keys) == Texts(b.SideList[i].keys),
            "a side");
  Require(a.SectorList.size() == b.SectorList.size(), "sector count");
  for (size_t i = 0; i < a.SectorList.size(); ++i)
    Require(a.SectorList[i].ids == b.SectorList[i].ids &&
                Texts(a.SectorList[i].keys) == Texts(b.SectorList[i].keys),
            "a sector");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scan(data, size, true);
  Scan(data, size, false);
  try {
    // Both scans have closed the scanner, so throwing is the expected result here.
    SC_NextToken();
    Require(false, "a read of the closed scanner went through");
  } catch (const ScriptError&) {
  }

  // The program writes back only complete maps; the others are copied.
  MapData first;
  // Text the reader rejects is a normal outcome and skips the round trip.
  if (ReadText(Bytes(data, data + size), first) && first.IsComplete()) {
    const Bytes written = WrittenText(first);
    MapData second;
    if (!ReadText(written, second)) {
      // Printed first, because the failing Require would end the run before the text could be
      // seen.
      std::fwrite(written.data(), 1, written.size(), stderr);
      Require(false, "the written TEXTMAP (above) does not read back");
    }
    RequireSameMap(first, second);
  }
  // Runs for every input, whether or not its map was compared.
  ForgetKeyTexts();
  return 0;
}
