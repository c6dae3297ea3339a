// The ray queries on the bake's own segments: the sun and bounce rays from
// the texels of freedoom2.wad MAP12 and MAP01 and of the bundled example's
// lit map. AnyHit and TraceFirstHit are timed single-threaded, side by side
// with Intel Embree (rtcOccluded1 and rtcIntersect1, the segment as [0, 1]
// along its unnormalised direction) where it was found, and checked against
// the frozen plain tree of the tests: the share of segments on which both
// queries answer exactly as it does (hit or miss, triangle, surface, corner
// slots, fraction and weights, bit for bit).
//
//   bench_rays [FREEDOOM2_WAD] [SEGMENTS_PER_SCENE]
//
// The bounce segments are also traced as the indirect pass traces them, in
// packets of one ray of eight neighbouring texels, through TraceFirstHits,
// side by side with Embree's single rays and its packets of eight
// (rtcIntersect8) on the same segments in the same packets; the packets'
// answers count in the agreement too.
//
// Prints figures, the last line "anyhit_vs_embree=R1 firsthit_vs_embree=R2
// packet_vs_embree1=R3 packet_vs_embree8=R4 agreement=P" (speed ratios: above
// 1, the program is faster); never asserts.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/map_processor.h"
#include "lightmap/prepare_lighting.h"
#include "lightmap/scene_mesh.h"
#include "map/settings.h"
#include "quiet_console.h"
#include "support/bake_segments.h"
#include "support/reference_collision.h"
#include "udmf_example_map.h"
#include "wad/wad_reader.h"
#include "wad/wad_writer.h"

#ifdef BRENNIC_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

using namespace brennic;
using bench::Quiet;
using test::BakeSegment;

namespace {

// Members are destroyed in reverse order, so the scene goes first, then the processor, then the
// reader it was constructed from. Keep this order when adding a member that refers to an earlier
// one.
struct LoadedScene {
  std::string name;
  std::unique_ptr<WadReader> reader;
  std::unique_ptr<MapProcessor> processor;
  std::unique_ptr<SceneMesh> scene;
};

// Fills everything but the name, which the caller sets. The steps run in the bake's order: load
// the map, run the node step, prepare the lighting, then build the mesh from the map they leave.
// When the map is missing it returns false with only the reader set.
bool LoadScene(LoadedScene& loaded, const std::string& wad, const std::string& mapName) {
  loaded.reader = std::make_unique<WadReader>(wad);
  int marker = -1;
  // The marker test in the loop condition ends the search at the first map of that name, and an
  // unchanged -1 means there was none.
  for (int i = 0; i < loaded.reader->LumpCount() && marker < 0; ++i)
    if (loaded.reader->StartsMap(i) && loaded.reader->EntryName(i) == mapName) marker = i;
  if (marker < 0) {
    std::fprintf(stderr, "no map %s in %s\n", mapName.c_str(), wad.c_str());
    return false;
  }
  Settings settings;
  loaded.processor = std::make_unique<MapProcessor>(*loaded.reader, marker);
  // Declared only after the missing-map message, so that message still reaches the terminal. Both
  // guards last until the function returns and so cover the mesh building too.
  Quiet out(1), err(2);
  loaded.processor->LoadMap(settings);
  loaded.processor->RunNodeStep(settings);
  PrepareLighting(loaded.processor->Map);
  loaded.scene = BuildSceneMesh(loaded.processor->Map);
  return true;
}

// The example's lit map in a WAD of its own, as make_example_wad writes it.
std::string WriteExampleWad() {
  // The process id keeps two runs at the same time from writing the same file. The caller deletes
  // it once the scenes are loaded.
  std::string path = "/tmp/bench_rays_example_" + std::to_string(getpid()) + ".wad";
  WadWriter wad(path, false);
  // A UDMF map is an empty marker lump, then TEXTMAP, closed by ENDMAP. The marker gives the name
  // that LoadScene is asked for.
  wad.StoreLump("MAP01", nullptr, 0);
  const std::string text = UdmfExampleTextMap();
  wad.StoreLump("TEXTMAP", text.data(), text.size());
  wad.StoreLump("ENDMAP", nullptr, 0);
  wad.Finish();
  return path;
}

// The std::function call is paid once for a whole loop over the segments, not per ray, so it
// hardly shows in the figures. The steady clock does not jump when the system time is changed.
double Seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine may be shared: each loop is timed in several rounds, the
// program's and Embree's loops side by side within a round, and the best
// round of each counts.
constexpr int kRounds = 5;

// Stricter than ==, which takes 0.0 and -0.0 as equal, and it also lets a NaN match a NaN of the
// same bits.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Corner slots are compared in order, so the same triangle with its corners rotated, say 1 2 3
// against 2 3 1, counts as a different answer: the weights b and c would then belong to other
// corners.
bool SameHit(const RayHit& a, const RayHit& b) {
  return SameBits(a.fraction, b.fraction) && a.surface == b.surface &&
         a.corners[0] == b.corners[0] && a.corners[1] == b.corners[1] &&
         a.corners[2] == b.corners[2] && SameBits(a.b, b.b) && SameBits(a.c, b.c) &&
         a.start == b.start && a.end == b.end;
}

#ifdef BRENNIC_HAVE_EMBREE
// Embree's view of the same triangles. The constructor writes vertices and indices into buffers
// that Embree allocates, so the SceneMesh is not needed afterwards. The object owns the device and
// the scene, hence no copies.
class EmbreeScene {
 public:
  explicit EmbreeScene(const SceneMesh& scene) {
    device_ = rtcNewDevice(nullptr);
    scene_ = rtcNewScene(device_);
    RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Embree allocates the buffer and returns where to write. The stride is three packed floats
    // and the count is in vertices, not floats.
    auto* vertices = static_cast<float*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                3 * sizeof(float), scene.meshVertices.size()));
    for (size_t i = 0; i < scene.meshVertices.size(); ++i) {
      vertices[3 * i] = scene.meshVertices[i].x;
      vertices[3 * i + 1] = scene.meshVertices[i].y;
      vertices[3 * i + 2] = scene.meshVertices[i].z;
    }
    // The indices are a flat list with three to a triangle, so 12 indices make 4 triangles. The
    // count handed over is the triangles'.
    auto* indices = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                3 * sizeof(unsigned), scene.triangleIndices.size() / 3));
    for (size_t i = 0; i < scene.triangleIndices.size(); ++i)
      indices[i] = unsigned(scene.triangleIndices[i]);
    // The geometry must be committed once its buffers are filled, and before the scene commit that
    // builds the tree. Attaching gives the scene its own reference, so releasing ours does not
    // free the geometry.
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene_, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene_);
    rtcInitIntersectContext(&context_);
  }
  ~EmbreeScene() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
  }
  EmbreeScene(const EmbreeScene&) = delete;
  EmbreeScene& operator=(const EmbreeScene&) = delete;

  // With the direction left unnormalised, distance along the ray is the fraction of the segment
  // and tfar = 1 is exactly its end. From x = 10 to x = 30 the direction is 20, and a hit at 0.25
  // lies at x = 15. The full mask keeps any geometry from being filtered out.
  static RTCRay Ray(const BakeSegment& s) {
    RTCRay ray;
    ray.org_x = s.a.x;
    ray.org_y = s.a.y;
    ray.org_z = s.a.z;
    ray.dir_x = s.b.x - s.a.x;
    ray.dir_y = s.b.y - s.a.y;
    ray.dir_z = s.b.z - s.a.z;
    ray.tnear = 0;
    ray.tfar = 1;
    ray.time = 0;
    ray.mask = 0xFFFFFFFFu;
    ray.id = 0;
    ray.flags = 0;
    return ray;
  }
  bool Occluded(const BakeSegment& s) {
    RTCRay ray = Ray(s);
    rtcOccluded1(scene_, &context_, &ray);
    // On a hit rtcOccluded1 sets tfar to minus infinity; on a miss it stays at 1.
    return ray.tfar < 0;
  }
  bool Intersect(const BakeSegment& s) {
    RTCRayHit hit;
    hit.ray = Ray(s);
    // Embree writes geomID only when it hits something, so it has to be invalid before the call
    // for the test below to tell a miss.
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &context_, &hit);
    return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
  }

  // Up to eight segments as one packet; bit i set where segment i hits.
  unsigned Intersect8(const BakeSegment* s, int count) {
    // The packet call of eight needs its mask and its rays aligned to 32 bytes. In the mask -1
    // turns a lane on and 0 turns it off.
    alignas(32) int valid[8];
    alignas(32) RTCRayHit8 hits;
    for (int i = 0; i < 8; ++i) {
      valid[i] = i < count ? -1 : 0;
      // Unused lanes repeat segment 0, so nothing past count is read: with count = 3, lanes 3 to 7
      // hold s[0] and their mask keeps them from being traced. The count must therefore be at
      // least 1.
      const BakeSegment& segment = s[i < count ? i : 0];
      hits.ray.org_x[i] = segment.a.x;
      hits.ray.org_y[i] = segment.a.y;
      hits.ray.org_z[i] = segment.a.z;
      hits.ray.dir_x[i] = segment.b.x - segment.a.x;
      hits.ray.dir_y[i] = segment.b.y - segment.a.y;
      hits.ray.dir_z[i] = segment.b.z - segment.a.z;
      hits.ray.tnear[i] = 0;
      hits.ray.tfar[i] = 1;
      hits.ray.time[i] = 0;
      hits.ray.mask[i] = 0xFFFFFFFFu;
      hits.ray.id[i] = unsigned(i);
      hits.ray.flags[i] = 0;
      hits.hit.geomID[i] = RTC_INVALID_GEOMETRY_ID;
      hits.hit.instID[0][i] = RTC_INVALID_GEOMETRY_ID;
    }
    rtcIntersect8(valid, scene_, &context_, &hits);
    unsigned found = 0;
    // Only the lanes in use are looked at. With count = 3 and hits in lanes 0 and 2 the result is
    // binary 101, that is 5.
    for (int i = 0; i < count; ++i)
      found |= unsigned(hits.hit.geomID[i] != RTC_INVALID_GEOMETRY_ID) << i;
    return found;
  }

 private:
  RTCDevice device_;
  RTCScene scene_;
  RTCIntersectContext context_;
};
#endif

// Millions of rays per second: 2,000,000 rays in 0.5 s give 4.0. A time of zero gives 0 instead of
// a division by zero.
double Mrays(size_t n, double seconds) { return seconds > 0 ? n / seconds / 1e6 : 0; }

// Sums over the scenes; the seconds added are each scene's best round. Ratios of these sums weigh
// a scene by the time it takes. Without Embree its fields stay 0 and are not printed.
struct Totals {
  size_t segments = 0, agree = 0;
  double anyHit = 0, firstHit = 0, embreeAnyHit = 0, embreeFirstHit = 0;
  // The bounce segments are a sample of their own, counted apart from the segments above.
  // RunPackets adds the count and the times, RunScene the agreement.
  size_t bounces = 0, bounceAgree = 0;
  double single = 0, packet = 0, embreeSingle = 0, embreePacket = 0;
};

// The bounce segments in the indirect pass's packets: one ray of up to
// eight neighbouring texels each.
struct BounceGroups {
  std::vector<BakeSegment> segments;
  // The end points again as two separate arrays, in the order of the segments, because
  // TraceFirstHits takes spans of points.
  std::vector<Vec3> starts, ends;
  std::vector<size_t> firsts;  // where each packet starts, and the end
};

BounceGroups GroupBounces(SceneMesh& scene, size_t target) {
  test::BouncePackets packets = test::BakeBouncePackets(scene, target);
  BounceGroups groups;
  // Segments and packet bounds are moved out of the local result, so only the end points are
  // copied.
  groups.segments = std::move(packets.segments);
  groups.firsts = std::move(packets.packets);
  for (const BakeSegment& s : groups.segments) {
    groups.starts.push_back(s.a);
    groups.ends.push_back(s.b);
  }
  return groups;
}

// Packets against single rays on the bounce segments; returns how many
// packet answers are the reference's.
size_t RunPackets(SceneMesh& scene, const test::ReferenceCollisionMesh& reference, size_t target,
                  Totals& totals) {
  const BounceGroups groups = GroupBounces(scene, target);
  const size_t n = groups.segments.size();
  // One slot per segment, filled by tracePackets. The agreement checks read it, and each timed
  // round writes it again.
  std::vector<RayHit> hits(n);
  auto tracePackets = [&] {
    for (size_t g = 0; g + 1 < groups.firsts.size(); ++g) {
      // The bounds hold one entry more than there are packets: 0, 8, 13 stand for two packets,
      // segments 0 to 7 and 8 to 12. That is why the loop stops at g + 1.
      const size_t first = groups.firsts[g], count = groups.firsts[g + 1] - first;
      scene.TraceFirstHits(std::span(groups.starts).subspan(first, count),
                           std::span(groups.ends).subspan(first, count),
                           std::span(hits).subspan(first, count));
    }
  };
  // An untimed pass that fills the hits for the checks before any round is measured.
  tracePackets();
  size_t agree = 0;
  for (size_t i = 0; i < n; ++i) {
    const BakeSegment& s = groups.segments[i];
    // The reference's nearest triangle is first turned into a RayHit for the same segment, so that
    // both sides can be compared field by field.
    agree += SameHit(hits[i], test::ReferenceRayHit(scene, reference.FirstHit(s.a, s.b), s.a, s.b));
  }
  // Collects something from each timed loop and is printed at the end, so the compiler cannot drop
  // the traces as unused.
  size_t sink = 0;
#ifdef BRENNIC_HAVE_EMBREE
  EmbreeScene embree(scene);
  size_t embreeAgree = 0;
  for (size_t g = 0; g + 1 < groups.firsts.size(); ++g) {
    // A packet is handed to Embree in runs of at most eight and never joined with the next one, so
    // both programs trace the same groups.
    for (size_t first = groups.firsts[g]; first < groups.firsts[g + 1]; first += 8) {
      const int count = int(std::min<size_t>(8, groups.firsts[g + 1] - first));
      const unsigned found = embree.Intersect8(&groups.segments[first], count);
      // A fraction below 1 is a hit. Only hit or miss is compared with Embree, not the triangle or
      // the exact fraction.
      for (int i = 0; i < count; ++i)
        embreeAgree += ((found >> i & 1) != 0) == (hits[first + size_t(i)].fraction < 1);
    }
  }
#endif
  // Larger than any real time, so the first round always replaces it.
  double single = 1e30, packet = 1e30, embreeSingle = 1e30, embreePacket = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    single = std::min(single, Seconds([&] {
                        for (const BakeSegment& s : groups.segments)
                          sink += scene.TraceFirstHit(s.a, s.b).fraction < 1;
                      }));
    packet = std::min(packet, Seconds([&] {
                        tracePackets();
                        // Reading one answer is enough here, as tracePackets stores them all in
                        // the hits.
                        sink += hits[n / 2].fraction < 1;
                      }));
#ifdef BRENNIC_HAVE_EMBREE
    embreeSingle = std::min(embreeSingle, Seconds([&] {
                              for (const BakeSegment& s : groups.segments)
                                sink += embree.Intersect(s);
                            }));
    embreePacket =
        std::min(embreePacket, Seconds([&] {
                   for (size_t g = 0; g + 1 < groups.firsts.size(); ++g) {
                     const size_t end = groups.firsts[g + 1];
                     for (size_t first = groups.firsts[g]; first < end; first += 8)
                       sink += std::popcount(embree.Intersect8(
                           &groups.segments[first], int(std::min<size_t>(8, end - first))));
                   }
                 }));
#endif
  }
  std::printf(
      "  bounces  segments=%zu packets=%zu single=%.2f Mrays/s packets=%.2f Mrays/s "
      "box_test=%s\n",
      n, groups.firsts.size() - 1, Mrays(n, single), Mrays(n, packet),
      PacketsChosen() ? "avx2" : "single_segments");
#ifdef BRENNIC_HAVE_EMBREE
  std::printf(
      "  embree   intersect1=%.2f Mrays/s intersect8=%.2f Mrays/s "
      "hit_or_miss_as_packets=%.4f%%\n",
      Mrays(n, embreeSingle), Mrays(n, embreePacket), 100.0 * embreeAgree / n);
  // Added only where Embree was measured, next to the program's own times below, so both sums
  // cover the same segments.
  totals.embreeSingle += embreeSingle;
  totals.embreePacket += embreePacket;
#endif
  std::printf("  packet agreement=%.4f%% (%zu of %zu) sink=%zu\n", 100.0 * agree / n, agree, n,
              sink % 10);
  totals.bounces += n;
  totals.single += single;
  totals.packet += packet;
  return agree;
}

// Takes one scene through the checks and then the timings. Agreement is counted in an untimed pass
// over the sample, the loops are timed afterwards, and RunPackets does the same for the bounce
// packets.
void RunScene(LoadedScene& loaded, size_t target, Totals& totals) {
  SceneMesh& scene = *loaded.scene;
  const std::vector<BakeSegment> segments = test::BakeSegments(scene, target);
  const size_t n = segments.size();
  const size_t sun = size_t(
      std::count_if(segments.begin(), segments.end(), [](const BakeSegment& s) { return s.sun; }));
  std::printf("scene=%s triangles=%zu segments=%zu sun=%zu bounce=%zu\n", loaded.name.c_str(),
              scene.triangleSurface.size(), n, sun, n - sun);

  // Built from the same vertex and index arrays as the scene, so triangle numbers can be compared
  // directly.
  test::ReferenceCollisionMesh reference(scene.meshVertices, scene.triangleIndices);
  size_t agree = 0, anyHits = 0, firstHits = 0;
  for (const BakeSegment& s : segments) {
    const bool any = reference.AnyHit(s.a, s.b);
    const test::ReferenceHit nearest = reference.FirstHit(s.a, s.b);
    // The collision mesh is asked directly as well, since the triangle number is compared here and
    // SameHit does not look at one.
    const TriangleHit fast = scene.collision->FirstHit(s.a, s.b);
    anyHits += any;
    firstHits += nearest.fraction < 1;
    // A segment counts once, and only if AnyHit, the raw triangle hit and the full RayHit all
    // match the reference. One differing bit in a weight loses it.
    agree +=
        scene.AnyHit(s.a, s.b) == any && fast.triangle == nearest.triangle &&
        SameBits(fast.fraction, nearest.fraction) && SameBits(fast.b, nearest.b) &&
        SameBits(fast.c, nearest.c) &&
        SameHit(scene.TraceFirstHit(s.a, s.b), test::ReferenceRayHit(scene, nearest, s.a, s.b));
  }

  size_t sink = 0;
  // The reference is timed in a single pass, not as the best of several rounds. Its rate is
  // printed for orientation and enters no ratio.
  const double referenceAnyHit = Seconds([&] {
    for (const BakeSegment& s : segments) sink += reference.AnyHit(s.a, s.b);
  });
  const double referenceFirstHit = Seconds([&] {
    for (const BakeSegment& s : segments) sink += reference.FirstHit(s.a, s.b).fraction < 1;
  });
#ifdef BRENNIC_HAVE_EMBREE
  EmbreeScene embree(scene);
  size_t embreeAnyAgree = 0, embreeFirstAgree = 0;
  for (const BakeSegment& s : segments) {
    // The reference's hit or miss is the measure for both Embree queries, as a segment has a
    // nearest hit exactly when it has any.
    const bool any = reference.AnyHit(s.a, s.b);
    embreeAnyAgree += embree.Occluded(s) == any;
    embreeFirstAgree += embree.Intersect(s) == any;
  }
#endif
  double anyHit = 1e30, firstHit = 1e30, embreeAnyHit = 1e30, embreeFirstHit = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    anyHit = std::min(anyHit, Seconds([&] {
                        for (const BakeSegment& s : segments) sink += scene.AnyHit(s.a, s.b);
                      }));
    firstHit = std::min(firstHit, Seconds([&] {
                          for (const BakeSegment& s : segments)
                            sink += scene.TraceFirstHit(s.a, s.b).fraction < 1;
                        }));
#ifdef BRENNIC_HAVE_EMBREE
    embreeAnyHit = std::min(embreeAnyHit, Seconds([&] {
                              for (const BakeSegment& s : segments) sink += embree.Occluded(s);
                            }));
    embreeFirstHit = std::min(embreeFirstHit, Seconds([&] {
                                for (const BakeSegment& s : segments) sink += embree.Intersect(s);
                              }));
#endif
  }
  std::printf("  anyhit   brennic=%.2f Mrays/s reference=%.2f Mrays/s hits=%zu\n", Mrays(n, anyHit),
              Mrays(n, referenceAnyHit), anyHits);
  std::printf("  firsthit brennic=%.2f Mrays/s reference=%.2f Mrays/s hits=%zu\n",
              Mrays(n, firstHit), Mrays(n, referenceFirstHit), firstHits);
#ifdef BRENNIC_HAVE_EMBREE
  std::printf(
      "  embree   occluded=%.2f Mrays/s intersect=%.2f Mrays/s hit_or_miss_as_reference="
      "%.4f%% / %.4f%%\n",
      Mrays(n, embreeAnyHit), Mrays(n, embreeFirstHit), 100.0 * embreeAnyAgree / n,
      100.0 * embreeFirstAgree / n);
  totals.embreeAnyHit += embreeAnyHit;
  totals.embreeFirstHit += embreeFirstHit;
#endif
  std::printf("  agreement=%.4f%% (%zu of %zu) sink=%zu\n", 100.0 * agree / n, agree, n, sink % 10);
  // Builds its own sample with the same target, and reuses the reference tree made above.
  const size_t packetAgree = RunPackets(scene, reference, target, totals);
  // Shows a finished scene's figures at once even when the output goes to a pipe or a file, where
  // it would otherwise wait in the buffer.
  std::fflush(stdout);
  totals.segments += n;
  totals.agree += agree;
  totals.bounceAgree += packetAgree;
  totals.anyHit += anyHit;
  totals.firstHit += firstHit;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string freedoom = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
  // The number asked for per scene, used for the mixed sample and again for the bounce packets.
  const size_t target = argc > 2 ? size_t(std::atol(argv[2])) : 1000000;
  const std::string example = WriteExampleWad();
  std::vector<LoadedScene> scenes(3);
  scenes[0].name = "freedoom2/MAP12";
  scenes[1].name = "freedoom2/MAP01";
  scenes[2].name = "example/MAP01";
  // Stops at the first scene that cannot be loaded, and LoadScene has then already said which map
  // is missing.
  bool loaded = LoadScene(scenes[0], freedoom, "MAP12") &&
                LoadScene(scenes[1], freedoom, "MAP01") && LoadScene(scenes[2], example, "MAP01");
  // Deleted whether or not the loading succeeded, and before the early return, so no run leaves it
  // behind. The tracing works on the meshes already built.
  std::remove(example.c_str());
  if (!loaded) return 1;

  Totals totals;
  for (LoadedScene& scene : scenes) RunScene(scene, target, totals);
  // Pools both samples by size instead of averaging two percentages: 990 of 1000 and 3000 of 3000
  // give 99.75, not 99.5.
  const double agreement =
      100.0 * double(totals.agree + totals.bounceAgree) / double(totals.segments + totals.bounces);
  // Ends without a line break; each of the two branches below finishes the line in its own way.
  std::printf("all scenes: segments=%zu anyhit=%.2f Mrays/s firsthit=%.2f Mrays/s", totals.segments,
              Mrays(totals.segments, totals.anyHit), Mrays(totals.segments, totals.firstHit));
#ifdef BRENNIC_HAVE_EMBREE
  std::printf(" embree_occluded=%.2f Mrays/s embree_intersect=%.2f Mrays/s\n",
              Mrays(totals.segments, totals.embreeAnyHit),
              Mrays(totals.segments, totals.embreeFirstHit));
  std::printf(
      "bounces: segments=%zu single=%.2f Mrays/s packets=%.2f Mrays/s "
      "embree_intersect1=%.2f Mrays/s embree_intersect8=%.2f Mrays/s\n",
      totals.bounces, Mrays(totals.bounces, totals.single), Mrays(totals.bounces, totals.packet),
      Mrays(totals.bounces, totals.embreeSingle), Mrays(totals.bounces, totals.embreePacket));
  // Embree's seconds over the program's on the same segments: 0.6 s against 0.3 s gives 2.0. Both
  // packet ratios divide by the packet time, the first against Embree's single rays.
  std::printf(
      "anyhit_vs_embree=%.3f firsthit_vs_embree=%.3f packet_vs_embree1=%.3f "
      "packet_vs_embree8=%.3f agreement=%.4f\n",
      totals.embreeAnyHit / totals.anyHit, totals.embreeFirstHit / totals.firstHit,
      totals.embreeSingle / totals.packet, totals.embreePacket / totals.packet, agreement);
#else
  // The leading line break ends the line begun above. The keys are those of the Embree branch, so
  // the last line can be read the same way in both builds.
  std::printf(
      "\nanyhit_vs_embree=none firsthit_vs_embree=none packet_vs_embree1=none "
      "packet_vs_embree8=none agreement=%.4f\n",
      agreement);
#endif
  return 0;
}
