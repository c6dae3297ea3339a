// Float triples for the lightmap and its records. Every operation is written out in a
// fixed order: the bake's bytes depend on the exact float rounding, so no
// operation here may be reordered or fused.
#pragma once

#include <bit>
#include <cstdint>

namespace brennic {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(Vec3 a) { return Dot(a, a); }

// The classic approximation with one Newton step, y * (1.5 - ((0.5 * x) * y) * y).
// Normals, texel steps and light distances use it instead of an exact root.
inline float FastInvSqrt(float x) {
  float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(x) >> 1));
  return y * (1.5f - ((0.5f * x) * y) * y);
}
inline float FastLength(Vec3 a) {
  float s = LengthSquared(a);
  return s * FastInvSqrt(s);
}
inline Vec3 FastNormalize(Vec3 a) { return a * FastInvSqrt(LengthSquared(a)); }

}  // namespace brennic
