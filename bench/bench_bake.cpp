// bench_bake WAD [MAP [THREADS]]: the lightmap bake of every map of a WAD (or
// of one map), with one thread and with THREADS (default: all): seconds per
// stage, texels and rays traced, and the speed-up; then the dropped bake (the
// one binary maps get) with THREADS. The bake's own console lines are
// dropped.
// Each run also prints a digest of everything the bake leaves for the lump
// writer (cells, atlas places, coordinates, pages, traced counts): the
// thread count must not change it, and neither may a faster ray query.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "driver/map_processor.h"
#include "lightmap/prepare_lighting.h"
#include "map/settings.h"
#include "wad/wad_format.h"
#include "wad/wad_reader.h"

namespace {

struct BakeFigures {
  brennic::BakeTimings t;
  double total = 0;
  size_t texels = 0;
  uint64_t digest = 0;
  double cpu = 0;  // processor seconds of all threads, for the bake
};

// Processor seconds the process has used so far: on a shared machine the
// threads' wall time says little, their processor time whether they worked.
double ProcessorSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
         double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

// FNV-1a over the bytes of what the bake leaves for the lump writer.
class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
  }
  template <typename T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  template <typename T>
  void AddVector(const std::vector<T>& values) {
    AddValue(values.size());
    Add(values.data(), values.size() * sizeof(T));
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

uint64_t BakeDigest(const brennic::LightmapBaker& baker) {
  Digest d;
  d.AddValue(baker.Result().gridOriginX);
  d.AddValue(baker.Result().gridOriginY);
  d.AddValue(baker.Result().gridWidth);
  d.AddValue(baker.Result().gridHeight);
  for (const brennic::LightCell& cell : baker.Result().cells) {
    d.AddValue(cell.zStart);
    d.AddValue(cell.layerCount);
    d.AddVector(cell.columns);
    d.AddVector(cell.samples);
  }
  for (const auto& s : baker.Scene().surfaces) {
    d.AddValue(s->lightmapPage);
    d.AddValue(s->atlasX);
    d.AddValue(s->atlasY);
    d.AddValue(s->texelWidth);
    d.AddValue(s->texelHeight);
    d.AddVector(s->lightmapCoords);
  }
  d.AddValue(int32_t(baker.Result().pages.size()));
  for (const brennic::LightmapPage& page : baker.Result().pages) d.AddVector(page);
  d.AddValue(baker.Timings().cellsTraced);
  d.AddValue(baker.Timings().texelsTraced);
  d.AddValue(baker.Timings().indirectTraced);
  return d.Value();
}

// The steps print their console lines and progress; the benchmark's own
// lines go to the terminal, the steps' to /dev/null.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    std::FILE* sink = std::fopen("/dev/null", "w");
    dup2(fileno(sink), 1);
    dup2(fileno(sink), 2);
    std::fclose(sink);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int savedOut_, savedErr_;
};

BakeFigures BakeOnce(const brennic::MapData& map, int threads, bool keep = true) {
  brennic::Settings settings;
  settings.threadCount = threads;
  brennic::LightmapBaker baker;
  baker.keepResult = keep;
  const double cpuBefore = ProcessorSeconds();
  {
    QuietStdout quiet;
    baker.Bake(map, settings);
  }
  BakeFigures f;
  f.cpu = ProcessorSeconds() - cpuBefore;
  f.t = baker.Timings();
  f.total = f.t.scene + f.t.emitters + f.t.cells + f.t.surfaces + f.t.indirect;
  for (const auto& s : baker.Scene().surfaces) f.texels += size_t(s->texelWidth) * s->texelHeight;
  f.digest = BakeDigest(baker);
  return f;
}

void Print(const char* name, const char* label, const BakeFigures& f) {
  std::printf(
      "%s %s scene=%.4f emitters=%.4f cells=%.4f surfaces=%.4f indirect=%.4f total=%.4f "
      "texels=%zu texels_per_second=%.0f indirect_rays=%lld indirect_rays_per_second=%.0f "
      "cpu=%.3f digest=%016llx\n",
      name, label, f.t.scene, f.t.emitters, f.t.cells, f.t.surfaces, f.t.indirect, f.total,
      f.texels, f.total > 0 ? double(f.texels) / f.total : 0.0, (long long)f.t.indirectTraced,
      f.t.indirect > 0 ? f.t.indirectTraced / f.t.indirect : 0.0, f.cpu,
      (unsigned long long)f.digest);
}

int Run(const char* wadName, const char* only, int threads) {
  brennic::WadReader reader(wadName);
  brennic::Settings settings;
  int all = threads > 0 ? threads : int(std::thread::hardware_concurrency());
  if (all <= 0) all = 4;
  int maps = 0, sameDigests = 0;
  double one = 0, many = 0, oneCpu = 0, manyCpu = 0;
  for (int i = 0; i < reader.LumpCount();) {
    if (!reader.StartsMap(i)) {
      ++i;
      continue;
    }
    std::string name = reader.EntryName(i);
    if (only && !brennic::LumpNamesEqual(name, only)) {
      i = reader.EndOfMap(i);
      continue;
    }
    brennic::MapProcessor p(reader, i);
    {
      QuietStdout quiet;
      p.LoadMap(settings);
      p.RunNodeStep(settings);
      brennic::PrepareLighting(p.Map);
    }
    if (p.NodeStepDone) {
      BakeFigures single = BakeOnce(p.Map, 1), threaded = BakeOnce(p.Map, all);
      Print(name.c_str(), "threads=1", single);
      std::string label = "threads=" + std::to_string(all);
      Print(name.c_str(), label.c_str(), threaded);
      // What a binary map's bake costs: the same counts, no light kept.
      BakeFigures dropped = BakeOnce(p.Map, all, false);
      Print(name.c_str(), ("dropped " + label).c_str(), dropped);
      one += single.total;
      many += threaded.total;
      sameDigests += single.digest == threaded.digest;
      oneCpu += single.cpu;
      manyCpu += threaded.cpu;
      ++maps;
    }
    i = reader.EndOfMap(i);
  }
  std::printf(
      "maps=%d threads=%d one_thread_seconds=%.3f all_threads_seconds=%.3f speedup=%.2f "
      "cpu_one=%.3f cpu_all=%.3f same_digests=%d\n",
      maps, all, one, many, many > 0 ? one / many : 0.0, oneCpu, manyCpu, sameDigests);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: bench_bake WAD [MAP [THREADS]]\n");
    return 2;
  }
  try {
    return Run(argv[1], argc >= 3 ? argv[2] : nullptr, argc == 4 ? std::atoi(argv[3]) : 0);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 20;
  }
}
