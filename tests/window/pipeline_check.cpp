// Checks what the web page draws with against the desktop's libraries:
// - the sphere meshes (draw/sphere_mesh.h) against GLUT's solid and
//   wire-frame spheres, drawn in OpenGL's feedback mode and compared
//   triangle by triangle and line by line, corner by corner: positions to
//   the bit, normals to the precision of the lit colours that reveal them;
// - the scene's matrices (draw/scene_transform.h) against the projection
//   matrix that the window's reshape leaves and the modelview matrices that
//   the ball's drawing sets up, to the bit.
// Needs an X display.
//
// Usage: pipeline_check   (exit status 0 when everything matches; run by
// ctest under xvfb-run)
#include <GL/glut.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/glut/frame.h"
#include "draw/frame.h"
#include "draw/scene_transform.h"
#include "draw/sphere_mesh.h"

namespace {

struct Corner {
  float x, y, z;              // window coordinates
  float r = 0, g = 0, b = 0;  // the lit colour, in GL_3D_COLOR feedback
};

// One primitive as feedback reports it: three corners or two.
using Primitive = std::vector<Corner>;

// The primitives that `draw` sends to the rasterizer, in feedback mode.
std::vector<Primitive> feedback(void (*draw)(double, int), double radius,
                                int slices, GLenum type) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw(radius, slices);
  const int size = glRenderMode(GL_RENDER);
  const int per_corner = type == GL_3D_COLOR ? 7 : 3;
  std::vector<Primitive> primitives;
  for (int i = 0; i < size;) {
    const int token = static_cast<int>(buffer[i++]);
    int corners = 0;
    if (token == GL_POLYGON_TOKEN) {
      corners = static_cast<int>(buffer[i++]);
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      corners = 2;
    } else {
      std::fprintf(stderr, "pipeline_check: unexpected feedback token %d\n",
                   token);
      break;
    }
    Primitive p;
    for (int c = 0; c < corners; ++c, i += per_corner) {
      p.push_back({buffer[i], buffer[i + 1], buffer[i + 2]});
      if (type == GL_3D_COLOR) {
        p.back().r = buffer[i + 3];
        p.back().g = buffer[i + 4];
        p.back().b = buffer[i + 5];
      }
    }
    primitives.push_back(p);
  }
  return primitives;
}

void solid(double radius, int slices) {
  glutSolidSphere(radius, slices, slices);
}
void wire(double radius, int slices) { glutWireSphere(radius, slices, slices); }

// The mesh's primitives as lists of vertex indices, in drawing order.
std::vector<std::vector<int>> mesh_triangles(const SphereMesh& mesh) {
  std::vector<std::vector<int>> out;
  for (const MeshTriangle& t : strip_triangles(mesh.triangle_strips)) {
    out.push_back({t.corner[0], t.corner[1], t.corner[2]});
  }
  return out;
}

std::vector<std::vector<int>> mesh_lines(const SphereMesh& mesh) {
  std::vector<std::vector<int>> out;
  const auto walk = [&out](const std::vector<std::uint16_t>& list,
                           bool closed) {
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = start;
      while (end < list.size() && list[end] != strip_break) ++end;
      for (std::size_t k = start; k + 1 < end; ++k) {
        out.push_back({list[k], list[k + 1]});
      }
      if (closed) out.push_back({list[end - 1], list[start]});
      start = end + 1;
    }
  };
  walk(mesh.line_strips, false);
  walk(mesh.line_loops, true);
  return out;
}

// The feedback of one drawing, the library's primitives with degenerate
// triangles left out.
std::vector<Primitive> without_degenerate(const std::vector<Primitive>& ps) {
  std::vector<Primitive> out;
  for (const Primitive& p : ps) {
    bool degenerate = false;
    for (std::size_t a = 0; a < p.size(); ++a) {
      for (std::size_t b = a + 1; b < p.size(); ++b) {
        degenerate = degenerate ||
                     (p[a].x == p[b].x && p[a].y == p[b].y && p[a].z == p[b].z);
      }
    }
    if (!(degenerate && p.size() == 3)) out.push_back(p);
  }
  return out;
}

int failures = 0;

void fail(const char* what, double radius, int slices, std::size_t primitive,
          std::size_t corner, double got, double want) {
  if (++failures <= 20) {
    std::printf(
        "pipeline_check: %s, radius %g, %d slices: primitive %zu corner %zu: "
        "library %.9g, mesh %.9g\n",
        what, radius, slices, primitive, corner, got, want);
  }
}

// Compares positions (to the bit) and normals of one kind of primitive.
void compare(const char* what, void (*draw)(double, int), double radius,
             int slices, bool lines) {
  const SphereMesh mesh = sphere_mesh(radius, slices, slices);
  const auto expected = lines ? mesh_lines(mesh) : mesh_triangles(mesh);

  // Window x is the object's x, to the bit, through identity matrices and
  // a viewport from -1 to 1 (window y is not: feedback snaps the y of a
  // line's corners). Two more drawings, with x swapped for y and for z, give
  // y and z as exactly.
  glMatrixMode(GL_MODELVIEW);
  std::vector<Primitive> axes[3];
  const GLfloat swaps[3][16] = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    glLoadMatrixf(swaps[axis]);
    axes[axis] = without_degenerate(feedback(draw, radius, slices, GL_3D));
  }
  glLoadIdentity();
  const auto& xy = axes[0];

  // Normals through lighting: three white directional lights along the
  // axes, each lighting one colour channel by the cosine to its axis, once
  // from the positive and once from the negative side.
  std::vector<Primitive> lit[2];
  glEnable(GL_LIGHTING);
  const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  for (int side = 0; side < 2; ++side) {
    for (int axis = 0; axis < 3; ++axis) {
      const GLenum light = GL_LIGHT0 + static_cast<GLenum>(axis);
      GLfloat direction[4] = {0, 0, 0, 0};
      direction[axis] = side == 0 ? 1.0f : -1.0f;
      GLfloat colour[4] = {0, 0, 0, 1};
      colour[axis] = 1;
      glEnable(light);
      glLightfv(light, GL_POSITION, direction);
      glLightfv(light, GL_DIFFUSE, colour);
      glLightfv(light, GL_SPECULAR, black);
    }
    lit[side] = without_degenerate(feedback(draw, radius, slices, GL_3D_COLOR));
  }
  glDisable(GL_LIGHTING);

  if (xy.size() != expected.size() || axes[1].size() != expected.size() ||
      axes[2].size() != expected.size() || lit[0].size() != expected.size() ||
      lit[1].size() != expected.size()) {
    std::printf(
        "pipeline_check: %s, radius %g, %d slices: the library draws "
        "%zu primitives, the mesh %zu\n",
        what, radius, slices, xy.size(), expected.size());
    ++failures;
    return;
  }
  constexpr double normal_tolerance = 1e-6;
  for (std::size_t p = 0; p < expected.size(); ++p) {
    if (xy[p].size() != expected[p].size()) {
      fail(what, radius, slices, p, 0, static_cast<double>(xy[p].size()),
           static_cast<double>(expected[p].size()));
      continue;
    }
    for (std::size_t c = 0; c < expected[p].size(); ++c) {
      const std::size_t v = static_cast<std::size_t>(expected[p][c]) * 3;
      const float* position = &mesh.positions[v];
      const float* normal = &mesh.normals[v];
      const float got[3] = {axes[0][p][c].x, axes[1][p][c].x, axes[2][p][c].x};
      for (int k = 0; k < 3; ++k) {
        if (got[k] != position[k]) {
          fail("position", radius, slices, p, c, got[k], position[k]);
        }
        const float lit_colour[2][3] = {
            {lit[0][p][c].r, lit[0][p][c].g, lit[0][p][c].b},
            {lit[1][p][c].r, lit[1][p][c].g, lit[1][p][c].b}};
        const double from_library = static_cast<double>(lit_colour[0][k]) -
                                    static_cast<double>(lit_colour[1][k]);
        if (std::fabs(from_library - static_cast<double>(normal[k])) >
            normal_tolerance) {
          fail("normal", radius, slices, p, c, from_library, normal[k]);
        }
      }
    }
  }
  std::printf("pipeline_check: %s, radius %g, %d slices: %zu primitives\n",
              what, radius, slices, expected.size());
}

void compare_matrix(const char* what, const Matrix4& ours, GLenum which) {
  GLfloat pipeline[16];
  glGetFloatv(which, pipeline);
  for (int i = 0; i < 16; ++i) {
    if (pipeline[i] != ours.m[i]) {
      if (++failures <= 20) {
        std::printf(
            "pipeline_check: %s, element %d: pipeline %.9g, ours %.9g\n", what,
            i, static_cast<double>(pipeline[i]),
            static_cast<double>(ours.m[i]));
      }
    }
  }
}

// The camera as the reshape sets it, and the ball's modelview as its
// drawing sets it, for a few poses.
void compare_matrices() {
  on_reshape(750, 750);
  compare_matrix("projection", camera_projection(camera), GL_PROJECTION_MATRIX);
  const BallPose poses[] = {{{-0.4f, -0.9f, 0}, 0, 0.1},
                            {{0.123f, -0.61f, 0}, 1.1666667f, 0.1},
                            {{1.7f, -0.2f, 0}, -7235.5f, 0.2},
                            {{-0.37f, -0.93f, 0}, 90.0f, 0.05},
                            {{0.5f, -0.8f, 0}, 12345.678f, 0.1},
                            {{0.01f, -0.99f, 0}, -0.001f, 0.1}};
  for (const BallPose& pose : poses) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(pose.centre[0], pose.centre[1], pose.centre[2]);
    glRotatef(pose.angle, 0, 0, 1);
    compare_matrix("ball modelview", ball_modelview(pose), GL_MODELVIEW_MATRIX);
    glPopMatrix();
  }
  std::printf("pipeline_check: projection and %zu ball poses\n",
              sizeof poses / sizeof poses[0]);
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(64, 64);
  glutCreateWindow("pipeline check");
  glViewport(-1, -1, 2, 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The reference ball, a small and a doubled one, and an odd size.
  for (const double radius : {0.1, 0.05, 0.2, 0.7}) {
    compare("solid sphere", solid, radius, solid_sphere_slices, false);
    compare("wire sphere", wire, radius, wire_sphere_slices, true);
  }
  compare("solid sphere", solid, 0.3, 7, false);
  compare("wire sphere", wire, 0.3, 4, true);
  compare_matrices();
  if (failures > 0) {
    std::printf("pipeline_check: %d differences\n", failures);
    return 1;
  }
  std::printf("pipeline_check: meshes and matrices match the desktop's\n");
  return 0;
}
