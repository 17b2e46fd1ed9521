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

// What the page draws over the scene (draw/overlay.h), at window pixels
// with the origin at the lower left: lines, filled rectangles, text, and
// the trail as a line strip. With every option off all counts are 0.
struct OverlayLineRecord {
  float from[2];
  float to[2];
  float width;
  float colour[3];  // 0 to 1
};
struct OverlayRectRecord {
  float corner[2];  // lower left
  float size[2];
  float colour[4];  // 0 to 1, the last its opacity
};
struct OverlayTextRecord {
  float colour[3];
  TextRunRecord run;
};
struct OverlayRecord {
  std::int32_t line_count;
  const OverlayLineRecord* lines;
  std::int32_t rect_count;
  const OverlayRectRecord* rects;
  std::int32_t text_count;
  const OverlayTextRecord* texts;
  std::int32_t trail_count;  // points
  const float* trail;        // x, y of each
  float trail_colour[3];
  std::int32_t caption;
  // The inset's figures (InsetFigures)
  std::int32_t inset_shown;
  double pixels_per_metre;
  double metres_per_10_px;
  double stretch;
  double compression;
  double slide;
  double along_force;
  double across_force;
  float anchor[2];
  float contact_point[2];
  double slide_arrow;
  double along_arrow;
  double across_arrow;
  float inset_corner[2];
  float inset_size[2];
  // The arrows on the ball (VectorFigures)
  std::int32_t vectors_shown;
  float centre[2];
  float velocity_tip[2];
  double pixel_velocity[2];
  std::int32_t spin_turn;
  float spin_tail[2];
  float spin_tip[2];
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
