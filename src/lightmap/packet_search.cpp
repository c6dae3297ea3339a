// FirstHit for many segments at once: eight segments walk the wide tree
// together, each node's boxes tested against all eight in one go, a child
// carried down while any of them still needs it. Each segment keeps its own
// chunks and its own best hit (wide_search.h), and the answer of each is the
// one FirstHit gives it alone: the best hit does not depend on the order in
// which the blocks are met, and a segment leaves a box only where its own
// slab test, with its own limit, lets it go.
//
// The box test of eight segments runs lane by lane through the same float
// operations as the four-box test of one segment, so the two walks see the
// same entry and exit fractions. It is compiled twice: for AVX2, which the
// bake uses where the processor has it, and for the baseline processor,
// where it runs slower than single segments and so serves when forced.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "lightmap/collision_mesh.h"
#include "lightmap/wide_search.h"

namespace brennic {
namespace {

using namespace wide_search;

// The eight-lane values live only inside the walk, whose helpers are all
// inlined: no call passes them, so the ABI note on them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Float8 Splat8(float value) {
  return Float8{value, value, value, value, value, value, value, value};
}

// Bit i for every lane i that is set.
[[gnu::always_inline]] inline int Lanes8(const Int8& condition) {
  Float4 low, high;
  std::memcpy(&low, &condition, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&condition) + sizeof low, sizeof high);
  return Lanes(low) | Lanes(high) << 4;
}

// Storage for a lane's search, made only for lanes the walk searches (and
// never cleared: the state is large, and most of it is filled on demand).
union StateSlot {
  StateSlot() {}
  FirstHitState state;
};
// Slots are left without a destructor call.
static_assert(std::is_trivially_destructible_v<FirstHitState>);

// The slab rays of a packet, lane by lane.
struct PacketRays {
  Float8 nearOrigin[3], farOrigin[3], inverse[3];
  Int8 backward[3];  // all bits set where the lane's ray runs backward on the axis
};

PacketRays GatherRays(const StateSlot* states, int lanes) {
  PacketRays rays;
  for (int lane = 0; lane < kPacketSize; ++lane) {
    // Lanes without a segment repeat a live one; their answers are ignored.
    const SlabRay& ray =
        states[(lanes >> lane & 1) ? lane : std::countr_zero(unsigned(lanes))].state.ray;
    for (int axis = 0; axis < 3; ++axis) {
      rays.nearOrigin[axis][lane] = ray.nearOrigin[axis][0];
      rays.farOrigin[axis][lane] = ray.farOrigin[axis][0];
      rays.inverse[axis][lane] = ray.inverse[axis][0];
      rays.backward[axis][lane] = ray.nearBound[axis] >= 3 ? -1 : 0;
    }
  }
  return rays;
}

// Child `slot`'s box against every lane: EnteredChildren's fractions for
// that box, lane by lane, and the lanes whose segment enters it.
[[gnu::always_inline]] inline int EnteredBy(const WideNode& node, int slot, const PacketRays& rays,
                                            const Float8& limit, Float8& enter, Float8& leave) {
  enter = Splat8(-kSlack);
  leave = limit;
  for (int axis = 0; axis < 3; ++axis) {
    const Float8 lo = Splat8(node.bounds[axis][slot]), hi = Splat8(node.bounds[3 + axis][slot]);
    const Float8 nearBound = rays.backward[axis] ? hi : lo;
    const Float8 farBound = rays.backward[axis] ? lo : hi;
    const Float8 near = (nearBound - rays.nearOrigin[axis]) * rays.inverse[axis];
    const Float8 far = (farBound - rays.farOrigin[axis]) * rays.inverse[axis];
    // As the four-box test's maximum and minimum, NaN and signed zeros too.
    enter = enter > near ? enter : near;
    leave = leave < far ? leave : far;
  }
  return Lanes8(enter <= leave);
}

// A child reference (as in WideNode), the lanes that still need it and
// their spans of its box.
struct PacketPending {
  Float8 enter, leave;
  int32_t child;
  int lanes;
};

// Children are searched nearest first (by their first lane's entry), so that near
// hits shorten the lanes' limits before what lies beyond is tested.
[[gnu::always_inline]] inline void WalkPacketBody(const CollisionMesh& mesh, StateSlot* states,
                                                  int lanes) {
  const WideTree& wide = mesh.wide;
  const PacketRays rays = GatherRays(states, lanes);
  // Kept in a register: a vector load of lanes just stored one by one
  // would stall on every block.
  Float8 limit = Splat8(1 + kSlack);
  const Int8 laneIndex{0, 1, 2, 3, 4, 5, 6, 7};
  PacketPending stack[kStackSize];
  int top = 0;
  // The entry being searched, field by field: copied as a whole, the two
  // vectors would go through memory in pieces.
  Float8 enter = Splat8(-kSlack), leave = Splat8(1 + kSlack);
  int32_t child = wide.root;
  int pending = lanes;
  for (;;) {
    const int live = pending & Lanes8(enter <= limit);
    if (live != 0) {
      if (child < 0) {
        for (int todo = live; todo; todo &= todo - 1) {
          const int lane = std::countr_zero(unsigned(todo));
          FirstHitState& state = states[lane].state;
          state.Consider(~child, enter[lane], leave[lane]);
          limit = laneIndex == lane ? Splat8(state.Limit()) : limit;
        }
      } else {
        const WideNode& node = wide.nodes[size_t(child)];
        Float8 enters[4], leaves[4];
        int entered[4], order[4];
        float nearest[4];
        int count = 0;
        for (int slots = node.blockMask | node.nodeMask; slots; slots &= slots - 1) {
          const int slot = std::countr_zero(unsigned(slots));
          entered[slot] = EnteredBy(node, slot, rays, limit, enters[slot], leaves[slot]) & live;
          if (entered[slot] == 0) continue;
          // Ordered by the entry of the child's first lane: cheaper than the
          // nearest, and as good an order.
          const float key = enters[slot][std::countr_zero(unsigned(entered[slot]))];
          int at = count++;
          for (; at > 0 && nearest[at - 1] > key; --at) {
            nearest[at] = nearest[at - 1];
            order[at] = order[at - 1];
          }
          nearest[at] = key;
          order[at] = slot;
        }
        if (count != 0) {
          for (int i = count - 1; i > 0; --i) {
            const int slot = order[i];
            stack[top].enter = enters[slot];
            stack[top].leave = leaves[slot];
            stack[top].child = node.child[slot];
            stack[top].lanes = entered[slot];
            ++top;
          }
          const int slot = order[0];
          enter = enters[slot];
          leave = leaves[slot];
          child = node.child[slot];
          pending = entered[slot];
          continue;
        }
      }
    }
    if (top == 0) return;
    --top;
    enter = stack[top].enter;
    leave = stack[top].leave;
    child = stack[top].child;
    pending = stack[top].lanes;
  }
}

__attribute__((target("avx2"))) void WalkPacketWide(const CollisionMesh& mesh, StateSlot* states,
                                                    int lanes) {
  WalkPacketBody(mesh, states, lanes);
}

void WalkPacketPlain(const CollisionMesh& mesh, StateSlot* states, int lanes) {
  WalkPacketBody(mesh, states, lanes);
}

}  // namespace

bool WideBoxTestAvailable() { return __builtin_cpu_supports("avx2"); }

bool PacketsChosen() {
  // BRENNIC_WIDE_BOXES=0 forces the single segments, so that both ways can
  // be run on one machine; the answers are the same either way.
  static const bool chosen = [] {
    const char* force = std::getenv("BRENNIC_WIDE_BOXES");
    if (force != nullptr && std::strcmp(force, "0") == 0) return false;
    return WideBoxTestAvailable();
  }();
  return chosen;
}

void CollisionMesh::FirstHits(std::span<const Vec3> starts, std::span<const Vec3> ends,
                              std::span<TriangleHit> hits, BoxTest test) const {
  if (test == BoxTest::Chosen && !PacketsChosen()) {
    for (size_t i = 0; i < hits.size(); ++i) hits[i] = FirstHit(starts[i], ends[i]);
    return;
  }
  const bool wideTest = test != BoxTest::Plain;
  const bool walkable = root >= 0 && wide.usable && wide.root >= 0;
  for (size_t first = 0; first < hits.size(); first += kPacketSize) {
    const size_t count = std::min(hits.size() - first, size_t(kPacketSize));
    StateSlot states[kPacketSize];
    int lanes = 0;
    for (size_t lane = 0; lane < count; ++lane) {
      const Vec3 a = starts[first + lane], b = ends[first + lane];
      const Vec3 d = b - a;
      const float len = FastLength(d);
      const float chunk = ChunkLength(len);
      const float extent = Extent(wide, a, b);
      if (walkable && WideSearchable(wide, extent, len)) {
        new (&states[lane].state) FirstHitState(*this, a, d, len, chunk, extent);
        lanes |= 1 << lane;
      } else {
        hits[first + lane] = FirstHit(a, b);
      }
    }
    if (lanes == 0) continue;
    (wideTest ? WalkPacketWide : WalkPacketPlain)(*this, states, lanes);
    for (int todo = lanes; todo; todo &= todo - 1) {
      const int lane = std::countr_zero(unsigned(todo));
      hits[first + size_t(lane)] = states[lane].state.Result();
    }
  }
}

}  // namespace brennic
