// The bake per pass on real maps: seconds, what each pass traced and its
// rate, with one thread and with all threads, and a digest of everything the
// bake produced (cells, atlas places, coordinates, pages) so that runs with
// different thread counts, or before and after a change, can be compared.
//
//   bench_bake WAD MAP [THREADS...]   one map, 1 thread and all threads
//                                     (or the thread counts given)
//   bench_bake WAD                    every map with all threads
//
// The program's own console lines go to /dev/null. Prints figures, never
// asserts.
#include "driver/map_processor.h"
#include "map/settings.h"
#include "quiet_console.h"
#include "wad/wad_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace brennic;
using bench::Quiet;

namespace {

// FNV-1a over the bytes of everything the bake leaves for the lump writer.
class Digest {
public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
  }
  template <typename T> void AddValue(const T& value) { Add(&value, sizeof value); }
  template <typename T> void AddVector(const std::vector<T>& values) {
    AddValue(values.size());
    Add(values.data(), values.size() * sizeof(T));
  }
  uint64_t Value() const { return hash_; }

private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

uint64_t BakeDigest(const LightmapBaker& baker) {
  Digest d;
  d.AddValue(baker.gridOriginX);
  d.AddValue(baker.gridOriginY);
  d.AddValue(baker.gridWidth);
  d.AddValue(baker.gridHeight);
  for (const LightCell& cell : baker.cells) {
    d.AddValue(cell.zStart);
    d.AddValue(cell.layerCount);
    d.AddVector(cell.samples);
  }
  for (const auto& s : baker.scene->surfaces) {
    d.AddValue(s->lightmapPage);
    d.AddValue(s->atlasX);
    d.AddValue(s->atlasY);
    d.AddValue(s->texelWidth);
    d.AddValue(s->texelHeight);
    d.AddVector(s->lightmapCoords);
  }
  d.AddValue(baker.atlas.pageCount);
  for (const LightmapPage& page : baker.atlas.pages) d.AddVector(page);
  d.AddValue(baker.timings.cellsTraced);
  d.AddValue(baker.timings.texelsTraced);
  d.AddValue(baker.timings.indirectTraced);
  return d.Value();
}

struct BakeRun {
  BakeTimings timings;
  uint64_t digest = 0;
  size_t surfaces = 0, triangles = 0;
};

BakeRun BakeMap(WadReader& reader, int marker, int32_t threads) {
  Settings settings;
  settings.threadCount = threads;
  MapProcessor processor(reader, marker);
  Quiet out(1), err(2);
  processor.LoadMap(settings);
  processor.RunNodeStep(settings);
  processor.RunLightmapStep(settings);
  const LightmapBaker& baker = *processor.Baker;
  return {baker.timings, BakeDigest(baker), baker.scene->surfaces.size(),
          baker.scene->triangleSurface.size()};
}

double Rate(int32_t count, double seconds) { return seconds > 0 ? count / seconds : 0; }

void PrintRun(const std::string& map, int32_t threads, const BakeRun& run) {
  const BakeTimings& t = run.timings;
  std::printf("map=%s threads=%d surfaces=%zu triangles=%zu scene_s=%.3f cells_s=%.3f "
              "surfaces_s=%.3f indirect_s=%.3f texels_per_s=%.0f indirect_rays_per_s=%.0f "
              "digest=%016llx\n",
              map.c_str(), threads, run.surfaces, run.triangles, t.scene, t.cells, t.surfaces,
              t.indirect, Rate(t.texelsTraced, t.surfaces), Rate(t.indirectTraced, t.indirect),
              (unsigned long long)run.digest);
  std::fflush(stdout);
}

double PassSeconds(const BakeTimings& t) { return t.cells + t.surfaces + t.indirect; }

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_bake WAD [MAP [THREADS...]]\n");
    return 1;
  }
  WadReader reader(argv[1]);
  const int32_t cores = int32_t(std::thread::hardware_concurrency());
  if (argc == 2) {
    double total = 0;
    int maps = 0;
    for (int i = 0; i < reader.LumpCount(); ++i) {
      if (!reader.StartsMap(i)) continue;
      BakeRun run = BakeMap(reader, i, 0);
      PrintRun(reader.EntryName(i), cores, run);
      total += PassSeconds(run.timings);
      ++maps;
    }
    std::printf("maps=%d threads=%d pass_seconds=%.3f\n", maps, cores, total);
    return 0;
  }
  const std::string mapName = argv[2];
  int marker = -1;
  for (int i = 0; i < reader.LumpCount() && marker < 0; ++i)
    if (reader.StartsMap(i) && reader.EntryName(i) == mapName) marker = i;
  if (marker < 0) {
    std::fprintf(stderr, "no map %s in %s\n", mapName.c_str(), argv[1]);
    return 1;
  }
  std::vector<int32_t> threadCounts;
  for (int a = 3; a < argc; ++a) threadCounts.push_back(std::atoi(argv[a]));
  if (threadCounts.empty()) threadCounts = {1, cores};
  std::vector<BakeRun> runs;
  for (int32_t threads : threadCounts) {
    runs.push_back(BakeMap(reader, marker, threads));
    PrintRun(mapName, threads, runs.back());
  }
  const BakeRun& first = runs.front();
  const BakeRun& last = runs.back();
  bool same = true;
  for (const BakeRun& run : runs) same = same && run.digest == first.digest;
  double speedup = PassSeconds(first.timings) / PassSeconds(last.timings);
  std::printf("map=%s threads=%d speedup=%.2f per_thread=%.3f surfaces_speedup=%.2f "
              "indirect_speedup=%.2f same_digest=%s\n",
              mapName.c_str(), threadCounts.back(), speedup,
              speedup / (threadCounts.back() / double(threadCounts.front())),
              first.timings.surfaces / last.timings.surfaces,
              first.timings.indirect / last.timings.indirect, same ? "yes" : "no");
  return 0;
}
