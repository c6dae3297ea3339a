// Lightmaps for the decoder and picture tests made the way the bake makes them, without
// tracing: surfaces laid out by the texel layout, placed by the atlas (a page
// added when one is full), given their lightmap coordinates, then written
// with WriteLightmapLump and decoded. Texels hold what the test puts there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lightmap/atlas.h"
#include "lightmap/half_float.h"
#include "lightmap/lightmap_baker.h"
#include "lightmap/texel_layout.h"
#include "output/gl_fixtures.h"
#include "output/lightmap_decoder.h"
#include "output/lightmap_lump.h"
#include "output/output_map_decoder.h"
#include "support/map_builder.h"
#include "support/udmf_builder.h"

namespace brennic::test {

// The plane z = slope * x through the origin, normal facing up.
inline Plane SlopedPlane(float slope) {
  float length = std::sqrt(slope * slope + 1);
  return {-slope / length, 0, 1 / length, 0};
}

inline float PlaneZ(const Plane& p, float x, float y) { return (p.d - p.a * x - p.b * y) / p.c; }

class LaidOutBake {
 public:
  LaidOutBake(int32_t sampleSize, int32_t pageSize) : sampleSize_(sampleSize), pageSize_(pageSize) {
    atlas_.pageWidth = atlas_.pageHeight = pageSize;
  }

  // A floor takes its subsector's seg starts in reverse seg order, a
  // ceiling in seg order, as the surface builder does.
  Surface& AddFlat(const MapData& map, int32_t subsector, SurfaceKind kind, Plane plane,
                   int32_t controlSector = -1) {
    auto s = std::make_unique<Surface>();
    const Subsector& leaf = map.GLLeafList[size_t(subsector)];
    for (int32_t k = 0; k < leaf.segCount; ++k) {
      int32_t seg =
          kind == SurfaceKind::Floor ? leaf.firstSeg + leaf.segCount - 1 - k : leaf.firstSeg + k;
      const Vertex& v = map.GLVertexList[size_t(map.GLSegList[size_t(seg)].v1)];
      float x = float(v.x) / 65536, y = float(v.y) / 65536;
      s->vertices.push_back({x, y, PlaneZ(plane, x, y)});
    }
    s->vertexCount = leaf.segCount;
    s->kind = kind;
    s->sourceIndex = subsector;
    s->controlSector = controlSector;
    s->plane = plane;
    return Place(std::move(s));
  }

  // A wall from (x1, y1) to (x2, y2) between two heights, corners in the
  // surface builder's order; its plane faces left of the direction.
  Surface& AddWall(float x1, float y1, float x2, float y2, float bottom, float top) {
    auto s = std::make_unique<Surface>();
    s->vertices = {{x1, y1, bottom}, {x2, y2, bottom}, {x1, y1, top}, {x2, y2, top}};
    s->vertexCount = 4;
    s->kind = SurfaceKind::MiddleWall;
    float dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    s->plane = {-dy / length, dx / length, 0, (-dy * x1 + dx * y1) / length};
    return Place(std::move(s));
  }

  void FillTexels(const std::function<Vec3(size_t page, int x, int y)>& colour) {
    for (size_t p = 0; p < atlas_.pages.size(); ++p) {
      for (int y = 0; y < pageSize_; ++y) {
        for (int x = 0; x < pageSize_; ++x) {
          Vec3 c = colour(p, x, y);
          uint16_t* texel = &atlas_.pages[p][TexelIndex(pageSize_, x, y)];
          texel[0] = FloatToHalf(c.x);
          texel[1] = FloatToHalf(c.y);
          texel[2] = FloatToHalf(c.z);
        }
      }
    }
  }

  // What the bake would hand over: the pages and the placed surfaces, no cells.
  BakedLightmap Record() const {
    BakedLightmap lightmap;
    lightmap.pageSize = pageSize_;
    lightmap.pages = atlas_.pages;
    lightmap.surfaces = PlacedSurfaces(surfaces_);
    return lightmap;
  }

  DecodedLightmap Decode() const {
    const BakedLightmap lightmap = Record();
    ReadWad wad = WriteAndRead([&](WadWriter& writer) { WriteLightmapLump(lightmap, writer); });
    return DecodeLightmap(wad.Data("LIGHTMAP"));
  }

  const Surface& surface(size_t i) const { return *surfaces_[i]; }

 private:
  Surface& Place(std::unique_ptr<Surface> s) {
    LayoutSurface(*s, sampleSize_, pageSize_, pageSize_);
    if (!atlas_.AllocateRect(s->texelWidth, s->texelHeight, s->atlasX, s->atlasY,
                             s->lightmapPage)) {
      atlas_.AddPage();
      EXPECT_TRUE(atlas_.AllocateRect(s->texelWidth, s->texelHeight, s->atlasX, s->atlasY,
                                      s->lightmapPage));
    }
    ComputeLightmapCoords(*s, pageSize_, pageSize_);
    surfaces_.push_back(std::move(s));
    return *surfaces_.back();
  }

  int32_t sampleSize_, pageSize_;
  LightmapAtlas atlas_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
};

// The tree of a MapData as the decoders hand it back.
inline DecodedGLTree TreeOf(const MapData& map) {
  DecodedGLTree tree;
  tree.mapVertexCount = map.MapVertexCount;
  tree.vertices = map.GLVertexList;
  tree.segs = map.GLSegList;
  tree.subsectors = map.GLLeafList;
  tree.nodes = map.GLNodeList;
  return tree;
}

// A UDMF map of the split square (the TEXTMAP of a 128-unit room, the
// square's tree in ZNODES) with the bake's LIGHTMAP, as brennic writes one,
// under the marker `name`. `lightmap` replaces the lump's data when given.
inline std::vector<Lump> LitSquareLumps(const BakedLightmap& baked,
                                        const std::string& name = "MAP01",
                                        const Bytes* lightmap = nullptr) {
  MapBuilder room;
  room.Room(0, 0, 128, 128);
  ReadWad nodes = WriteAndRead([&](WadWriter& writer) {
    WriteCompressedGLStream(SplitSquareMap(), writer, "ZNODES", Settings{});
    WriteLightmapLump(baked, writer);
  });
  std::vector<Lump> lumps = UdmfFromMap(room).Lumps(name);
  lumps.insert(lumps.end() - 1, {"ZNODES", nodes.Data("ZNODES")});
  lumps.insert(lumps.end() - 1, {"LIGHTMAP", lightmap ? *lightmap : nodes.Data("LIGHTMAP")});
  return lumps;
}

}  // namespace brennic::test
