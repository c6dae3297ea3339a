// What the fuzz targets share: an archive held in memory run through the
// program's directory walk, its output written to memory, and the checks
// on what came out. A failure the program reports (status 20 or 1) is an
// ordinary outcome; anything else escapes and ends the fuzz run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/settings.h"

namespace brennic::fuzz {

using Bytes = std::vector<uint8_t>;
using NamedLump = std::pair<std::string, Bytes>;

// A stream whose writes and seeks land in `bytes`, so that the writer's
// header fix-up behaves as on a file. The stream belongs to whoever closes
// it (the WadWriter); the MemoryFile must outlive it.
struct MemoryFile {
  Bytes bytes;
  size_t position = 0;
};
std::FILE* OpenMemory(MemoryFile& file);

// A WAD archive of these lumps (header, data, directory), as the program
// writes one.
Bytes BuildArchive(const std::vector<NamedLump>& lumps);

// The options of a fuzz run from one byte: bits 0-1 the node form
// (default, -X, -Z, -Z -5), bit 2 --no-prune, bit 3 -c, bits 4-5 the
// reject mode, bit 6 -b, bit 7 lightmap pages of 4 texels instead of 1.
// Timing lines off; the bake on one thread with the largest texels.
Settings FuzzSettings(uint8_t mode);

// Runs the directory walk on the archive and finishes the output. The
// output's bytes when the run completed; nothing when it stopped with one
// of the program's own failures. A completed output must open as an
// archive whose every lump reads back.
std::optional<Bytes> RunArchive(const uint8_t* data, size_t size, Settings settings);

// False when some map of the archive would keep the bake's cell pass busy
// for minutes: it samples every 64 units of height over every 64-unit
// column of the map's area, so a damaged map spanning the coordinate range
// with a sector from -32768 to 32767 asks for a billion probes. Such inputs
// are left out of the runs (the cost is the design's, not a fault).
bool BakeWithinBudget(const uint8_t* data, size_t size);

// Whether a runtime error's message is one the program raises itself, beside
// the file failures.
bool IsOwnFailure(std::string_view message);

// Opens `bytes` as an archive and reads every lump; traps when that fails.
void CheckArchive(const Bytes& bytes);

// Decodes what the run wrote for every map of an output archive: a UDMF
// map's TEXTMAP reads back, and a GL tree (stream or GL lumps) decodes
// with every reference inside its arrays, as does a BLOCKMAP small enough
// for 16-bit offsets. For inputs that hold no node lumps of their own, so
// that every tree found was written by the run. Traps on a failure.
void CheckWrittenMaps(const Bytes& bytes);

// Drops the key texts that earlier inputs left in the process-wide pool,
// which a run of the program keeps until it ends.
void ForgetKeyTexts();

// Stops the fuzz run with a report when `holds` is false.
void Require(bool holds, const char* what);

}  // namespace brennic::fuzz
