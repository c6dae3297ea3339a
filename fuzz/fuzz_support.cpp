/*
 * Runs an archive held in memory through the program's directory walk and checks what comes out.
 * RunArchive reads the input with a WadReader while a WadWriter writes through a stdio stream
 * whose callbacks store into a MemoryFile. Failures the program reports become an empty result;
 * other exceptions escape and failed checks abort, so both end the fuzz run. CheckWrittenMaps goes
 * further and decodes the maps in a finished output. BakeWithinBudget has to be asked before a
 * run, since RunArchive does not measure the cost itself.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "blockmap/blockmap_decoder.h"
#include "driver/map_processor.h"
#include "driver/run.h"
#include "map/binary_map.h"
#include "output/gl_lumps_decoder.h"
#include "output/gl_node_stream_decoder.h"
#include "udmf/key_string_pool.h"
#include "udmf/script_error.h"
#include "udmf/text_map.h"
#include "wad/bytes.h"
#include "wad/file_failure.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic::fuzz {
namespace {

// Overwrites in place or grows the vector as needed. After a seek past the end, resize fills the
// gap with zeros.
ssize_t WriteMemory(void* cookie, const char* data, size_t size) {
  auto* file = static_cast<MemoryFile*>(cookie);
  if (file->bytes.size() < file->position + size) file->bytes.resize(file->position + size);
  std::memcpy(file->bytes.data() + file->position, data, size);
  file->position += size;
  return ssize_t(size);
}

int SeekMemory(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<MemoryFile*>(cookie);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? int64_t(file->position)
                                            : int64_t(file->bytes.size());
  // A target before the start fails and leaves the position as it was; one past the end is
  // accepted, and the next write grows the buffer.
  if (base + *offset < 0) return -1;
  file->position = size_t(base + *offset);
  *offset = off64_t(file->position);
  return 0;
}

}  // namespace

// Compares prefixes, so a message may carry details after the listed text; one shorter than the
// listed text does not match.
bool IsOwnFailure(std::string_view message) {
  for (std::string_view own :
       {"Error deflating data.", "Could not initialize deflate buffer.", "Invalid vertex data.",
        "Lightmap allocation failed", "Lightmap too large"})
    if (message.substr(0, own.size()) == own) return true;
  return false;
}

std::FILE* OpenMemory(MemoryFile& file) {
  // With no close callback, closing the stream leaves the MemoryFile alone, so its bytes can be
  // read after the writer is gone.
  cookie_io_functions_t io{};
  io.write = WriteMemory;
  io.seek = SeekMemory;
  std::FILE* stream = fopencookie(&file, "wb", io);
  Require(stream != nullptr, "fopencookie");
  return stream;
}

// Aborts instead of throwing, so no catch block around a run can take a failed check for an
// ordinary failure.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

Bytes BuildArchive(const std::vector<NamedLump>& lumps) {
  ByteSink out;
  // The directory offset is not known yet; the zero at byte 8 is replaced once all lump data is in
  // place.
  out.Bytes("PWAD", 4).U32(uint32_t(lumps.size())).U32(0);
  std::vector<uint32_t> offsets;
  for (const auto& [name, data] : lumps) {
    offsets.push_back(uint32_t(out.bytes.size()));
    out.Bytes(data.data(), data.size());
  }
  PutU32(out.bytes.data() + 8, uint32_t(out.bytes.size()));
  for (size_t i = 0; i < lumps.size(); ++i) {
    char name[8] = {};
    // Names over eight characters are cut, and shorter ones keep the zero padding: TEXTMAP takes
    // seven bytes and one zero.
    std::memcpy(name, lumps[i].first.data(), std::min<size_t>(8, lumps[i].first.size()));
    out.U32(offsets[i]).U32(uint32_t(lumps[i].second.size())).Bytes(name, 8);
  }
  return out.bytes;
}

// For example, 0x19 has low bits 1, bit 3 set and bits 4-5 equal to 1: uncompressed nodes,
// comments on, reject mode 1.
Settings FuzzSettings(uint8_t mode) {
  Settings s;
  switch (mode & 3) {
    case 1:  // -X
      s.compressNodes = false;
      break;
    case 2:  // -Z
      s.extendedGLNodes = false;
      break;
    case 3:  // -Z -5
      s.extendedGLNodes = false;
      s.glV5 = true;
      break;
    default:
      break;
  }
  s.noPrune = mode & 4;
  s.writeComments = mode & 8;
  s.rejectMode = RejectMode((mode >> 4) & 3);
  s.blockmapMode = BlockmapMode((mode >> 6) & 1);
  s.noTiming = true;
  // The bake runs, but small: a surface gets at most one texel (four by
  // four with bit 7), since each texel costs 128 rays.
  s.threadCount = 1;
  s.lightmapSampleSize = 128;
  s.lightmapSize = mode & 0x80 ? 4 : 1;
  return s;
}

namespace {

constexpr int64_t kProbeBudget = int64_t(1) << 18;

// Estimates the probes from the bounding box of all vertices and the full height range. A map 640
// units square with heights 0 to 128 gives 42 * 42 columns of 4 layers, 7056 probes, well under
// the budget of 262144.
int64_t CellProbes(const MapData& map) {
  // Without a vertex or a sector the ranges below would keep their inverted starting values.
  if (map.VertexList.empty() || map.SectorList.empty()) return 0;
  int64_t lowX = INT32_MAX, highX = INT32_MIN, lowY = INT32_MAX, highY = INT32_MIN;
  for (const Vertex& v : map.VertexList) {
    lowX = std::min<int64_t>(lowX, v.x >> 16), highX = std::max<int64_t>(highX, v.x >> 16);
    lowY = std::min<int64_t>(lowY, v.y >> 16), highY = std::max<int64_t>(highY, v.y >> 16);
  }
  int64_t floor = INT32_MAX, ceiling = INT32_MIN;
  for (const Sector& s : map.SectorList) {
    floor = std::min<int64_t>(floor, s.floorheight);
    ceiling = std::max<int64_t>(ceiling, s.ceilingheight);
    // A slope may reach any height the layers allow.
    for (const Plane& p : {s.floorPlane, s.ceilingPlane}) {
      if (p.a != 0 || p.b != 0) {
        floor = std::min<int64_t>(floor, -32768);
        ceiling = std::max<int64_t>(ceiling, 32767);
      }
    }
  }
  const int64_t columns = ((highX - lowX) / 64 + 32) * ((highY - lowY) / 64 + 32);
  return columns * (std::max<int64_t>(0, ceiling - floor) / 64 + 2);
}

}  // namespace

bool BakeWithinBudget(const uint8_t* data, size_t size) {
  try {
    WadReader reader(data, size, "fuzz.wad");
    Settings settings;
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (!reader.StartsMap(i)) continue;
      MapProcessor processor(reader, i);
      processor.LoadMap(settings);
      if (CellProbes(processor.Map) > kProbeBudget) return false;
      // The loop's own increment then lands on the first lump after this map.
      i = reader.EndOfMap(i) - 1;
    }
  } catch (...) {
    // The run itself meets the failure.
  }
  return true;
}

std::optional<Bytes> RunArchive(const uint8_t* data, size_t size, Settings settings) {
  // Declared outside the try block because the writer's stream points to it until the writer is
  // destroyed.
  MemoryFile output;
  try {
    WadReader reader(data, size, "fuzz.wad");
    WadWriter writer(OpenMemory(output), "out.wad", reader.HasIwadHeader());
    WalkDirectory(reader, writer, settings, WalkFor(settings));
    writer.Finish();
  } catch (const ScriptError&) {
    return std::nullopt;
  } catch (const FileFailure&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::runtime_error& e) {
    if (!IsOwnFailure(e.what())) throw;
    return std::nullopt;
  }
  CheckArchive(output.bytes);
  return output.bytes;
}

void CheckArchive(const Bytes& bytes) {
  try {
    WadReader reader(bytes.data(), bytes.size(), "out.wad");
    for (int i = 0; i < reader.LumpCount(); ++i) reader.ReadLump(i);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the output does not read back: %s\n", e.what());
    std::abort();
  }
}

namespace {

// Searches from first up to but not including end; the second bound keeps the index inside the
// directory even if end lies past it.
int FindLump(const WadReader& reader, const char* name, int first, int end) {
  for (int i = first; i < end && i < reader.LumpCount(); ++i)
    if (LumpNamesEqual(reader.EntryName(i), name)) return i;
  return -1;
}

// The decoded results are dropped: what counts is that no decoder throws, which CheckWrittenMaps
// turns into an abort.
void CheckWrittenMap(WadReader& reader, int marker) {
  const int end = reader.EndOfMap(marker);
  if (reader.StartsUdmfMap(marker)) {
    MapData map;
    ReadTextMap(map, reader, marker);
    const int znodes = FindLump(reader, "ZNODES", marker + 1, end);
    if (znodes >= 0) DecodeGLNodeStream(reader.ReadLump(znodes), map.VertexList);
    return;
  }
  const int vertexLump = reader.LocateMapLump("VERTEXES", marker);
  if (vertexLump < 0) return;  // an incomplete map copied through
  const Bytes vertexes = reader.ReadLump(vertexLump);
  const std::vector<Vertex> vertices = DecodeVertexes(vertexes.data(), vertexes.size());
  const int ssectors = reader.LocateMapLump("SSECTORS", marker);
  // When SSECTORS is absent or empty, the tree is looked for in the GL set that follows the map.
  if (ssectors >= 0 && reader.Entry(ssectors).size > 0) {
    DecodeGLNodeStream(reader.ReadLump(ssectors), vertices);
  } else if (reader.StartsGLSet(end)) {
    const Bytes vert = reader.ReadLump(end + 1), segs = reader.ReadLump(end + 2),
                ssect = reader.ReadLump(end + 3), nodes = reader.ReadLump(end + 4);
    DecodeGLLumps({vert, segs, ssect, nodes}, vertices);
  }
  const int blockmap = reader.LocateMapLump("BLOCKMAP", marker);
  // This is 65536 words of two bytes: below that size every word index fits a 16-bit offset.
  // Larger blockmaps are skipped because their offsets may have wrapped.
  if (blockmap >= 0 && reader.Entry(blockmap).size < 65536 * 2) {
    const Bytes words = reader.ReadLump(blockmap);
    DecodeBlockmap(words.data(), words.size());
  }
}

}  // namespace

void CheckWrittenMaps(const Bytes& bytes) {
  try {
    WadReader reader(bytes.data(), bytes.size(), "out.wad");
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (!reader.StartsMap(i)) continue;
      CheckWrittenMap(reader, i);
      i = reader.EndOfMap(i) - 1;
    }
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "a written TEXTMAP does not read back: %s\n", e.what());
    std::abort();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "a written map does not decode: %s\n", e.what());
    std::abort();
  }
  ForgetKeyTexts();
}

void ForgetKeyTexts() { KeyPool() = KeyStringPool(); }

}  // namespace brennic::fuzz
