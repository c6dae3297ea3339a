// The sun rays left untraced are only ones whose first hit is no sky
// triangle: on a real map and on a damaged one (long overlapping slivers of
// sky), every ray from points spread over the map that does first hit the
// sky is kept by both the per-ray and the per-box test.
#include "lightmap/sun_candidates.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lightmap/light_model.h"
#include "lightmap/prepare_lighting.h"
#include "support/lit_map.h"
#include "support/run_program.h"
#include "support/stress_maps.h"
#include "wad/wad_reader.h"

namespace brennic::test {
namespace {

int MarkerOf(WadReader& reader, const std::string& map) {
  for (int i = 0; i < reader.LumpCount(); ++i)
    if (reader.EntryName(i) == map && reader.StartsMap(i)) return i;
  ADD_FAILURE() << "no " << map;
  return 0;
}

void ExpectSkyHitsKept(const MapData& map, int points) {
  LitScene lit = BuildScene(map);
  const SceneMesh& scene = *lit.scene;
  const CollisionMesh& mesh = *scene.collision;
  ASSERT_GE(mesh.root, 0);
  const CollisionNode& box = mesh.nodes[size_t(mesh.root)];
  SunCandidates sun(scene);
  std::mt19937 random(20270101);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int skyHits = 0, untraced = 0;
  for (int n = 0; n < points; ++n) {
    Vec3 p;
    for (int axis = 0; axis < 3; ++axis)
      p[axis] = box.min[axis] + unit(random) * (box.max[axis] - box.min[axis]);
    const RayHit hit = scene.TraceFirstHit(p, p + kSunReach * SunDirection);
    const bool sky = hit.fraction != 1.0f && hit.surface && hit.surface->isSky;
    const bool kept = sun.MayHitSky(p);
    BBox around;
    around.min = p + Vec3{-8, -8, -8};
    around.max = p + Vec3{8, 8, 8};
    if (sky) {
      ++skyHits;
      ASSERT_TRUE(kept) << "a ray from " << p.x << " " << p.y << " " << p.z << " hits the sky";
      ASSERT_TRUE(sun.AnyNear(around)) << "around " << p.x << " " << p.y << " " << p.z;
    }
    untraced += !kept;
  }
  EXPECT_GT(skyHits, 0);
  EXPECT_GT(untraced, points / 2) << "most rays are left untraced";
}

TEST(SunCandidates, KeepEveryRayThatFirstHitsTheSky) {
  WadReader doom2(FreedoomWad("freedoom2.wad"));
  {
    SCOPED_TRACE("freedoom2 MAP01");
    ExpectSkyHitsKept(LightArchiveMap(doom2, MarkerOf(doom2, "MAP01")).map, 100000);
  }
  {
    // Its vertices read from its sidedefs: sky flats fanned into long
    // slivers that lie across the whole map.
    SCOPED_TRACE("freedoom2 MAP07 damaged");
    LitMap damaged = LightLumps(SidedefVertexMap(doom2, MarkerOf(doom2, "MAP07"), 0));
    ExpectSkyHitsKept(damaged.map, 100000);
  }
}

}  // namespace
}  // namespace brennic::test
