// Maps that push the program where users' mistakes and big projects do:
// geometry collapsed onto a few points, rooms of lines drawn over each
// other, and valid maps past the 16-bit limits of the binary formats. Built
// in code from a seed, so every run sees the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/map_builder.h"
#include "support/udmf_builder.h"
#include "support/wad_builder.h"
#include "wad/wad_reader.h"

namespace brennic::test {

// The Doom-layout map at `marker` of a real archive with every vertex moved
// onto one of `points` distinct points (chosen from `seed` inside the map's
// bounds), as when a damaged VERTEXES entry is read: most lines then lie on
// or across a few dozen others. Its other lumps are kept as they are.
std::vector<Lump> CollapsedVertexMap(WadReader& reader, int marker, int points, uint32_t seed);

// The Doom-layout map at `marker` with its VERTEXES data read from the
// SIDEDEFS bytes from `offset` on, as when the VERTEXES entry of the
// directory points into the sidedefs: texture offsets and name characters
// make a few dozen distinct points, and most lines overlap.
std::vector<Lump> SidedefVertexMap(WadReader& reader, int marker, size_t offset);

// A square room of `size` units with `lines` two-sided lines of the room's
// sector drawn over each other: copies of a few lines, collinear pieces of
// them and short lines between a few shared points, as an editor's paste
// gone wrong leaves them.
MapBuilder OverlappingRoom(int lines, int size, uint32_t seed);

// A valid map of `rows` x `columns` square rooms in one grid, each room its
// own sector, joined by two-sided lines, with a thing in every room: rows
// 182 and columns 182 make 66,612 lines and 33,489 vertices.
MapBuilder RoomGrid(int rows, int columns, int roomSize = 64);

}  // namespace brennic::test
