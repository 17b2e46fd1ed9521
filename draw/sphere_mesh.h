// The ball's two spheres as vertex data, without any drawing: the same
// vertices, normals, primitives and winding as the desktop's GLUT library
// produces for its solid and wire-frame spheres, so that a renderer of its
// own draws the very triangles and lines that the desktop window draws.
#pragma once

#include <cstdint>
#include <vector>

// Ends one strip or loop in an index list; the next index starts another.
constexpr std::uint16_t strip_break = 0xFFFF;

struct SphereMesh {
  // The vertices: the north pole (0, 0, radius), then stacks - 1 rings of
  // `slices` vertices from north to south, then the south pole. Each ring
  // runs clockwise seen from the north pole. Normals are the unit vectors
  // from the centre.
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per vertex
  // Solid sphere: one triangle strip per stack, from north to south; every
  // triangle winds counter-clockwise seen from outside.
  std::vector<std::uint16_t> triangle_strips;
  // Wire sphere: one line strip per slice from pole to pole, then one closed
  // line loop per ring.
  std::vector<std::uint16_t> line_strips;
  std::vector<std::uint16_t> line_loops;
};

// A sphere of the given radius around the origin with its poles on the z
// axis: `slices` around the axis, `stacks` from pole to pole (both at least
// 2). The radius is used as a 32-bit float, as the library uses it.
SphereMesh sphere_mesh(double radius, int slices, int stacks);

// One triangle with its corners in drawing order.
struct MeshTriangle {
  std::uint16_t corner[3];
};

// The triangles that the strips stand for, in the order a triangle strip is
// drawn, every second one with its first two corners swapped so that all
// wind alike; triangles with two equal corners (a strip's joints at the
// poles) are left out, since they cover no pixel.
std::vector<MeshTriangle> strip_triangles(
    const std::vector<std::uint16_t>& strips);
