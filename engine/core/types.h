// Small value types shared across the engine: vectors, colours, layer masks, rays.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>

namespace hh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black(float a = 1) { return {0, 0, 0, a}; }
  static Color hex(uint32_t rgb, float a = 1.0f) {  // 0xRRGGBB
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
  }
};

// A ray in world space: what a camera casts through a screen point and physics tests against.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
};

// A set of layers 0..31 as a bit mask.
struct LayerMask {
  uint32_t bits = 0xffffffffu;
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static constexpr LayerMask only(int layer) { return {1u << layer}; }
  bool operator==(const LayerMask&) const = default;
};

}  // namespace hh
