// Everything that crosses between the page's WebAssembly module and its
// scripts: the records that the module hands over in its memory, and the
// enumerations whose values cross as numbers. Each is declared here once;
// the module exports a table of their layout (boundary_layout_json), and
// the scripts read every field and every value by its name there.
#pragma once

#include <cstdint>
#include <string>

#include "draw/frame.h"

// A value that crosses as a 32-bit integer.
enum class Phase : std::int32_t {
  flight = flight_phase,
  contact = contact_phase
};
enum class FontKind : std::int32_t {
  helvetica_18 = ::helvetica_18,
  fixed_8_by_13 = ::fixed_8_by_13
};
enum class KeepMode : std::int32_t { original = 0, modified = 1 };
enum class MeshKind : std::int32_t { solid = 0, wire = 1 };
// What the page does after a key: KeyAction of app/keyboard.h crosses too.

constexpr int max_text_runs = 16;  // the HUD has 8, the intro screen 4
constexpr int text_slot = 128;     // bytes; the longest line is 56

struct TextRunRecord {
  std::int32_t x;
  std::int32_t y;
  FontKind font_kind;
  std::int32_t length;  // bytes of text used
  char text[text_slot];
};

// One pass of the ball.
struct PassRecord {
  double radius;
  float modelview[16];  // column by column
};

// One frame to draw: the two passes of the ball, the far half first, and
// the flat text.
struct FrameRecord {
  PassRecord passes[2];
  std::int32_t run_count;
  TextRunRecord runs[max_text_runs];
};

// A sphere mesh: counts, and where its arrays lie in the module's memory.
struct MeshRecord {
  std::int32_t vertex_count;
  const float* positions;  // 3 per vertex
  const float* normals;    // 3 per vertex
  std::int32_t triangle_strip_length;
  const std::uint16_t* triangle_strips;
  std::int32_t line_strip_length;
  const std::uint16_t* line_strips;
  std::int32_t line_loop_length;
  const std::uint16_t* line_loops;
};

// The camera moved along the floor by a shift (0: the window's view).
struct ViewRecord {
  float projection[16];  // column by column
  float floor_offset[3];
  float light_position[4];
};

struct FloorQuadRecord {
  float normal[3];
  float corners[4][3];
};

// The fixed scene.
struct SceneRecord {
  float floor_material[4];
  float ball_material[4];
  float text_colour[3];  // 0 to 255
  FloorQuadRecord floor_quads[2];
};

// The program's state as the page reports it.
struct StateRecord {
  double frames;
  double steps;
  std::int32_t idle_toggle;
  float sim_clock;
  Phase ball_phase;
  float ball_x;
  float ball_y;
  float ball_angle;
  float vxo;
  float vyo;
  float vthetao;
  float flight_time;
  double contact_time;
  KeepMode keep_mode;
  float flight_dt;
  float param_ratio[param_count];
};

// The lesson's figures of the pose drawn last.
struct ReadoutsRecord {
  double vx;
  double vy;
  double omega;
  double r_omega;
  double height;
  double horizontal;
  double spin;
  double vertical;
  double grip;
  double squeeze;
  double total;
  double along;
  double across;
  Phase phase;
  double sim_clock;
  double flight_dt;
  std::int32_t bounces;
  double steps;
  KeepMode keep_mode;
  float ball_x;
  float ball_y;
  float ball_angle;
};

// The ball as it left the floor (bounce 0: the launch).
struct TakeOffRecord {
  std::int32_t bounce;
  double sim_clock;
  double vx;
  double r_omega;
};

// The ghost of the pinned run, as it stands beside the live ball.
struct GhostRecord {
  std::int32_t pinned;   // 1 once a run is pinned
  std::int32_t shown;    // 1 while the ghost replays it, after a relaunch
  std::int32_t by_time;  // 1: aligned by the time since each relaunch
  Phase phase;
  float centre[3];  // scene units, as the ball's pose
  float angle;      // degrees
  double radius;    // scene units
  double steps;     // since its launch
  double time;      // s, since its launch
  double live_time;  // s, since the live run's relaunch
  float ball_x;
  float ball_y;
  double pinned_steps;  // the pinned run's length
  double launch_steps;  // the pinned run's steps at its last launch
  float modelview[16];  // column by column, as a pass of the ball
};

// The run's timeline: its last step, the step shown, and the camera's
// shift at that step.
struct TimelineRecord {
  double last_step;
  double step_shown;
  double camera_shift;
  std::int32_t cached_states;
};

// The layout table as JSON:
//   {"records": {NAME: {"size": BYTES, "fields": {FIELD: {"offset": BYTES,
//     "type": "f32"|"f64"|"i32"|"u8"|"ptr"|RECORD, "count": N,
//     "shape": [N, ...]}}}},
//    "enums": {NAME: {VALUE_NAME: NUMBER}},
//    "constants": {NAME: NUMBER}}
// "count" is the number of elements of a field (1 for a scalar), "shape"
// the sizes of its array's dimensions ([] for a scalar); a field of a
// record type names that record.
std::string boundary_layout_json();
