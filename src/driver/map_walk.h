// The walk over the input directory: which lumps are copied and which maps
// are processed, and the two ways of running it. One map at a time runs each
// map's steps on the driver's thread and writes as it goes; side by side
// hands each map to a thread of its own, several at once, and writes the
// finished maps' lumps and console blocks strictly in input order, so both
// give the same archive and the same standard output.
#pragma once

#include <cstdint>
#include <vector>

#include "map/settings.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

namespace brennic {

// One step of the walk: lump `index` copied, or the map whose marker it is.
struct WalkEntry {
  int index;
  bool isMap;
};

struct WalkPlan {
  std::vector<WalkEntry> entries;
  bool mapFound = false;  // the filter met a map (always without a filter)
};

// Stale GL sets of rebuilt maps are left out; the lumps of a map the filter
// leaves alone are copied one by one.
WalkPlan PlanWalk(const WadReader& reader, const Settings& settings);

// How the maps of a run are processed; both give the same archive and the
// same standard output.
enum class MapWalk { OneMapAtATime, SideBySide };

// Each walk changes `settings` only through CarryOverExtendedNodes, so that
// afterwards they are those the last map saw.
void WalkOneMapAtATime(WadReader& reader, WadWriter& writer, Settings& settings,
                       const WalkPlan& plan);

// At most `threads` maps in flight and `threads` threads at work, the bakes'
// included.
void WalkSideBySide(WadReader& reader, WadWriter& writer, Settings& settings, const WalkPlan& plan,
                    int32_t threads);

}  // namespace brennic
