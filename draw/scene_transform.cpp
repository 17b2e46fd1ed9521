#include "draw/scene_transform.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

Matrix4 identity() {
  return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// a * b, in float.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        sum += a.m[4 * k + row] * b.m[4 * column + k];
      }
      out.m[4 * column + row] = sum;
    }
  }
  return out;
}

void normalize(float (&v)[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f) return;
  for (float& x : v) x /= length;
}

void cross(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Matrix4 camera_projection(const Camera& c) {
  // The perspective, in double.
  const double half_angle = c.field_of_view / 2.0 * pi / 180.0;
  const double depth = c.far_plane - c.near_plane;
  const double cotangent = std::cos(half_angle) / std::sin(half_angle);
  Matrix4 perspective{};
  perspective.m[0] = static_cast<float>(cotangent / c.aspect_ratio);
  perspective.m[5] = static_cast<float>(cotangent);
  perspective.m[10] = static_cast<float>(-(c.far_plane + c.near_plane) / depth);
  perspective.m[11] = -1.0f;
  perspective.m[14] =
      static_cast<float>(-2.0 * c.near_plane * c.far_plane / depth);

  // The look-at's rotation, in float, then its translation.
  float forward[3], up[3], side[3], true_up[3];
  for (int i = 0; i < 3; ++i) {
    forward[i] = static_cast<float>(c.centre[i] - c.eye[i]);
    up[i] = static_cast<float>(c.up[i]);
  }
  normalize(forward);
  cross(forward, up, side);
  normalize(side);
  cross(side, forward, true_up);
  Matrix4 rotation = identity();
  for (int i = 0; i < 3; ++i) {
    rotation.m[4 * i + 0] = side[i];
    rotation.m[4 * i + 1] = true_up[i];
    rotation.m[4 * i + 2] = -forward[i];
  }
  Matrix4 m = product(product(identity(), perspective), rotation);
  // The translation by minus the eye, as the pipeline applies it: each
  // row's dot product with the offset, added to the last column.
  const float t[3] = {static_cast<float>(-c.eye[0]),
                      static_cast<float>(-c.eye[1]),
                      static_cast<float>(-c.eye[2])};
  for (int row = 0; row < 4; ++row) {
    m.m[12 + row] = m.m[row] * t[0] + m.m[4 + row] * t[1] +
                    m.m[8 + row] * t[2] + m.m[12 + row];
  }
  return m;
}

Matrix4 ball_modelview(const BallPose& pose) {
  Matrix4 m = identity();
  m.m[12] = pose.centre[0];
  m.m[13] = pose.centre[1];
  m.m[14] = pose.centre[2];
  // The angle in radians is rounded to float, and its sine and cosine are
  // taken in float.
  const float radians =
      static_cast<float>(static_cast<double>(pose.angle) * pi / 180.0);
  const float s = std::sin(radians);
  const float c = std::cos(radians);
  Matrix4 rotation = identity();
  rotation.m[0] = c;
  rotation.m[1] = s;
  rotation.m[4] = -s;
  rotation.m[5] = c;
  return product(m, rotation);
}
