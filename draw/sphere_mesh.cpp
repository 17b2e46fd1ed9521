/*
 * Builds a sphere as one vertex list shared by its solid and wire forms, and expands triangle
 * strips into separate triangles. Two circle tables give the ring positions; vertex 0 is the north
 * pole, ring r (from 0) starts at 1 + r * slices, and the south pole comes last. The index lists
 * rely on that numbering, so the order of the vertex pushes and the index arithmetic must change
 * together.
 */
#include "draw/sphere_mesh.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double pi = 3.14159265358979323846;

// Sines and cosines of n + 1 equal steps around a full circle (or half of
// one), angles formed in 32-bit floats. A negative n runs the other way.
void circle_table(std::vector<float>& sines, std::vector<float>& cosines, int n,
                  bool half_circle) {
  const int size = std::abs(n);
  // A negative n makes the step negative: with n = -4 on a full circle, entry 1 has sine -1 and
  // cosine 0 up to rounding. For n = 0 the divisor becomes 1, which avoids dividing by zero.
  const float angle = (half_circle ? 1.0f : 2.0f) * static_cast<float>(pi) /
                      static_cast<float>(n == 0 ? 1 : n);
  sines.assign(static_cast<std::size_t>(size) + 1, 0.0f);
  cosines.assign(static_cast<std::size_t>(size) + 1, 1.0f);
  for (int i = 1; i < size; ++i) {
    const float step_angle = angle * static_cast<float>(i);
    sines[i] = static_cast<float>(std::sin(static_cast<double>(step_angle)));
    cosines[i] = static_cast<float>(std::cos(static_cast<double>(step_angle)));
  }
  // The closing entry is written exactly, since the sine of a rounded pi would not be zero.
  if (half_circle) {
    sines[size] = 0.0f;
    cosines[size] = -1.0f;
  } else {
    sines[size] = sines[0];
    cosines[size] = cosines[0];
  }
}

void push3(std::vector<float>& v, float x, float y, float z) {
  v.push_back(x);
  v.push_back(y);
  v.push_back(z);
}

// Indices above 65535 would wrap, and 65535 itself would read as strip_break.
std::uint16_t index_of(int i) { return static_cast<std::uint16_t>(i); }

}  // namespace

SphereMesh sphere_mesh(double radius_in, int slices, int stacks) {
  const float radius = static_cast<float>(radius_in);
  std::vector<float> slice_sin, slice_cos, stack_sin, stack_cos;
  circle_table(slice_sin, slice_cos, -slices, false);
  circle_table(stack_sin, stack_cos, stacks, true);

  SphereMesh mesh;
  push3(mesh.positions, 0.0f, 0.0f, radius);
  push3(mesh.normals, 0.0f, 0.0f, 1.0f);
  for (int i = 1; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      // The stack's sine is the ring's radius on the unit sphere, so x, y, z serve as the normal
      // before scaling.
      const float x = slice_cos[j] * stack_sin[i];
      const float y = slice_sin[j] * stack_sin[i];
      const float z = stack_cos[i];
      push3(mesh.positions, x * radius, y * radius, z * radius);
      push3(mesh.normals, x, y, z);
    }
  }
  push3(mesh.positions, 0.0f, 0.0f, -radius);
  push3(mesh.normals, 0.0f, 0.0f, -1.0f);
  const int south_pole = 1 + (stacks - 1) * slices;

  auto& strips = mesh.triangle_strips;
  // The northern cap: the first ring fanned to the pole.
  for (int j = 0; j < slices; ++j) {
    strips.push_back(index_of(j + 1));
    strips.push_back(0);
  }
  // Rings store no duplicate closing vertex, so the strip returns to the ring's first one.
  strips.push_back(1);
  strips.push_back(0);
  strips.push_back(strip_break);
  // Each band between two rings.
  for (int i = 0; i < stacks - 2; ++i) {
    const int ring = 1 + i * slices;
    for (int j = 0; j < slices; ++j) {
      // The lower ring's vertex goes first, which sets the winding. With 15 slices the first band
      // starts 16, 1, 17, 2.
      strips.push_back(index_of(ring + j + slices));
      strips.push_back(index_of(ring + j));
    }
    strips.push_back(index_of(ring + slices));
    strips.push_back(index_of(ring));
    strips.push_back(strip_break);
  }
  // The southern cap: the last ring fanned to the pole.
  const int last_ring = 1 + (stacks - 2) * slices;
  for (int j = 0; j < slices; ++j) {
    strips.push_back(index_of(south_pole));
    strips.push_back(index_of(last_ring + j));
  }
  strips.push_back(index_of(south_pole));
  strips.push_back(index_of(last_ring));

  for (int j = 0; j < slices; ++j) {
    if (j > 0) mesh.line_strips.push_back(strip_break);
    mesh.line_strips.push_back(0);
    for (int i = 0; i < stacks - 1; ++i) {
      mesh.line_strips.push_back(index_of(i * slices + j + 1));
    }
    mesh.line_strips.push_back(index_of(south_pole));
  }
  for (int i = 0; i < stacks - 1; ++i) {
    if (i > 0) mesh.line_loops.push_back(strip_break);
    for (int j = 0; j < slices; ++j) {
      mesh.line_loops.push_back(index_of(i * slices + j + 1));
    }
  }
  return mesh;
}

std::vector<MeshTriangle> strip_triangles(
    const std::vector<std::uint16_t>& strips) {
  std::vector<MeshTriangle> triangles;
  std::size_t start = 0;
  while (start < strips.size()) {
    std::size_t end = start;
    while (end < strips.size() && strips[end] != strip_break) ++end;
    for (std::size_t k = start; k + 2 < end; ++k) {
      // Parity counts from the strip's own start. Strip 1, 0, 2, 0, 3 gives (1, 0, 2), then (2, 0,
      // 0), which is dropped, then (2, 0, 3).
      const bool odd = (k - start) % 2 == 1;
      MeshTriangle t{
          {strips[odd ? k + 1 : k], strips[odd ? k : k + 1], strips[k + 2]}};
      if (t.corner[0] != t.corner[1] && t.corner[1] != t.corner[2] &&
          t.corner[0] != t.corner[2]) {
        triangles.push_back(t);
      }
    }
    start = end + 1;
  }
  return triangles;
}
