// Everything that crosses between the page's WebAssembly module and its
// scripts: the records that the module hands over in its memory, the
// enumerations whose values cross as numbers, and the constants that the
// scripts share with the program. Each is declared here once (or in draw/,
// for a type that crosses as it is); the module exports a table of their
// layout (boundary_layout_json), and the scripts read every field and every
// value by its name there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "draw/field_list.h"
#include "draw/frame.h"
#include "draw/overlay.h"
#include "menus/menu_logic.h"
#include "trace/events.h"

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
// A frame asked for (FrameKind of lesson/engine.h), and the pace's kind.
enum class FrameRequest : std::int32_t { paced = 0, steps = 1, held = 2 };
enum class PaceKind : std::int32_t { rate = 0, real_time = 1 };
// What is wrong with a trace event (TraceReason of trace/events.h), or
// none for an event that the trace tool reads.
// What the trace reader found wrong with an event (TraceReason), after a
// value for nothing wrong.
constexpr std::int32_t complaint_of(TraceReason reason) {
  return static_cast<std::int32_t>(reason) + 1;
}
enum class ComplaintKind : std::int32_t {
  none = 0,
  not_a_positive_integer = complaint_of(TraceReason::not_a_positive_integer),
  number_too_large = complaint_of(TraceReason::number_too_large),
  unknown_event = complaint_of(TraceReason::unknown_event),
  event_step_too_large = complaint_of(TraceReason::event_step_too_large),
  event_step_beyond_last_step = complaint_of(TraceReason::event_step_beyond_last_step),
  factor_not_a_number = complaint_of(TraceReason::factor_not_a_number),
  factor_too_many_digits = complaint_of(TraceReason::factor_too_many_digits),
  factor_out_of_range = complaint_of(TraceReason::factor_out_of_range)
};
// What the page does after a key: KeyAction of app/keyboard.h crosses too.

constexpr int max_text_runs = 16;  // the HUD has 8, the intro screen 4
constexpr int text_slot = 128;     // bytes; the longest line is 56

// Each record is declared by its field list (draw/field_list.h), from which
// its struct, its entry in the layout table and the tests' values of it
// all follow. A field is added to the list, and nowhere else.

#define TEXT_RUN_FIELDS(F)                   \
  F(std::int32_t, x, )                       \
  F(std::int32_t, y, )                       \
  F(FontKind, font_kind, )                   \
  F(std::int32_t, length, ) /* bytes used */ \
  F(char, text, [text_slot])
struct TextRunRecord {
  TEXT_RUN_FIELDS(FIELD_MEMBER)
};

// One pass of the ball.
#define PASS_FIELDS(F) \
  F(double, radius, )  \
  F(float, modelview, [16]) /* column by column */
struct PassRecord {
  PASS_FIELDS(FIELD_MEMBER)
};

// A sphere mesh: counts, and where its arrays lie in the module's memory.
#define MESH_FIELDS(F)                            \
  F(std::int32_t, vertex_count, )                 \
  F(const float*, positions, ) /* 3 per vertex */ \
  F(const float*, normals, )   /* 3 per vertex */ \
  F(std::int32_t, triangle_strip_length, )        \
  F(const std::uint16_t*, triangle_strips, )      \
  F(std::int32_t, line_strip_length, )            \
  F(const std::uint16_t*, line_strips, )          \
  F(std::int32_t, line_loop_length, )             \
  F(const std::uint16_t*, line_loops, )
struct MeshRecord {
  MESH_FIELDS(FIELD_MEMBER)
};

// The camera moved along the floor by a shift and up by a rise (0, 0: the
// window's view).
#define VIEW_FIELDS(F)                              \
  F(double, shift, ) /* scene units */              \
  F(double, rise, )                                 \
  F(float, projection, [16]) /* column by column */ \
  F(float, floor_offset, [3])                       \
  F(float, light_position, [4])
struct ViewRecord {
  VIEW_FIELDS(FIELD_MEMBER)
};

// The fixed scene; its floor's quads as draw/frame.h has them.
#define SCENE_FIELDS(F)                     \
  F(float, floor_material, [4])             \
  F(float, ball_material, [4])              \
  F(float, text_colour, [3]) /* 0 to 255 */ \
  F(FloorQuad, floor_quads, [2])
struct SceneRecord {
  SCENE_FIELDS(FIELD_MEMBER)
};

// The program's state as the page reports it.
#define STATE_FIELDS(F)                                            \
  F(double, frames, )                                              \
  F(double, steps, )                                               \
  F(std::int32_t, idle_toggle, )                                   \
  F(std::int32_t, running, )                                       \
  F(std::int32_t, held, )   /* paused from the panel */            \
  F(double, camera_shift, ) /* the follow camera's, scene units */ \
  F(double, camera_rise, )                                         \
  F(float, sim_clock, )                                            \
  F(Phase, ball_phase, )                                           \
  F(float, ball_x, )                                               \
  F(float, ball_y, )                                               \
  F(float, ball_angle, )                                           \
  F(float, vxo, )                                                  \
  F(float, vyo, )                                                  \
  F(float, vthetao, )                                              \
  F(float, flight_time, )                                          \
  F(double, contact_time, )                                        \
  F(KeepMode, keep_mode, )                                         \
  F(float, flight_dt, )                                            \
  F(float, param_ratio, [param_count])
struct StateRecord {
  STATE_FIELDS(FIELD_MEMBER)
};

// The lesson's figures of the pose drawn last. The steady_ figures are
// those that the model holds equal, taken from a moment that holds them
// exactly: the sum and the shares along and across the floor those of the
// launch that the bounces are counted from; in flight, the horizontal and
// the spin energy those of the launch's take-off after an even count of
// bounces and of the first bounce's after an odd one (the release's map
// on vx and R omega undoes itself); in a contact, as it is.
// take_offs: how many of the run's take-offs had been made by then; a
// choice made since adds its launch to them at once, though the ball
// leaves from it only at the next step.
#define READOUTS_FIELDS(F)       \
  F(double, vx, )                \
  F(double, vy, )                \
  F(double, omega, )             \
  F(double, r_omega, )           \
  F(double, height, )            \
  F(double, horizontal, )        \
  F(double, spin, )              \
  F(double, vertical, )          \
  F(double, grip, )              \
  F(double, squeeze, )           \
  F(double, total, )             \
  F(double, along, )             \
  F(double, across, )            \
  F(double, steady_total, )      \
  F(double, steady_along, )      \
  F(double, steady_across, )     \
  F(double, steady_horizontal, ) \
  F(double, steady_spin, )       \
  F(Phase, phase, )              \
  F(double, sim_clock, )         \
  F(double, flight_dt, )         \
  F(std::int32_t, bounces, )     \
  F(double, steps, )             \
  F(KeepMode, keep_mode, )       \
  F(float, ball_x, )             \
  F(float, ball_y, )             \
  F(float, ball_angle, )         \
  F(std::int32_t, take_offs, )
struct ReadoutsRecord {
  READOUTS_FIELDS(FIELD_MEMBER)
};

// What the measuring tools read (FlightMeasures): the stopwatch's clock,
// the height of the ball's lowest point in the pose drawn last, and the
// last flight's apex and range (flights 0: no flight has ended yet); the
// x of the flight under way's take-off and of the last flight's take-off
// and impact, m from the launch point.
#define MEASURES_FIELDS(F)     \
  F(double, time, ) /* s */    \
  F(double, height, )          \
  F(std::int32_t, flights, )   \
  F(double, apex, )            \
  F(double, range, )           \
  F(double, take_off_x, )      \
  F(double, last_take_off_x, ) \
  F(double, last_impact_x, )
struct MeasuresRecord {
  MEASURES_FIELDS(FIELD_MEMBER)
};

// The picture's scales (PictureScale) for a canvas of a given size with the
// camera of the frame drawn last: the launch point on the floor, pixels
// from the lower left, and the pixels per metre along the floor and of
// height.
#define PICTURE_FIELDS(F)         \
  F(double, launch_x, )           \
  F(double, floor_y, )            \
  F(double, pixels_per_metre_x, ) \
  F(double, pixels_per_metre_y, )
struct PictureRecord {
  PICTURE_FIELDS(FIELD_MEMBER)
};

// The ball as it left the floor (bounce 0: the launch).
#define TAKE_OFF_FIELDS(F)  \
  F(std::int32_t, bounce, ) \
  F(double, sim_clock, )    \
  F(double, vx, )           \
  F(double, r_omega, )
struct TakeOffRecord {
  TAKE_OFF_FIELDS(FIELD_MEMBER)
};

// What the page draws over the scene (draw/overlay.h), at window pixels
// with the origin at the lower left: lines and filled rectangles as
// draw/overlay.h has them, text, and the trail as a line strip. With every
// option off all counts are 0.
#define OVERLAY_TEXT_FIELDS(F) \
  F(float, colour, [3])        \
  F(TextRunRecord, run, )
struct OverlayTextRecord {
  OVERLAY_TEXT_FIELDS(FIELD_MEMBER)
};
#define OVERLAY_FIELDS(F)                           \
  F(std::int32_t, line_count, )                     \
  F(const OverlayLine*, lines, )                    \
  F(std::int32_t, rect_count, )                     \
  F(const OverlayRect*, rects, )                    \
  F(std::int32_t, text_count, )                     \
  F(const OverlayTextRecord*, texts, )              \
  F(std::int32_t, trail_count, ) /* points */       \
  F(const float*, trail, )       /* x, y of each */ \
  F(float, trail_colour, [3])                       \
  F(float, trail_width, ) /* pixels */              \
  F(std::int32_t, caption, )                        \
  /* The inset's figures (InsetFigures) */          \
  F(std::int32_t, inset_shown, )                    \
  F(double, pixels_per_metre, )                     \
  F(double, metres_per_10_px, )                     \
  F(double, stretch, )                              \
  F(double, compression, )                          \
  F(double, slide, )                                \
  F(double, along_force, )                          \
  F(double, across_force, )                         \
  F(float, anchor, [2])                             \
  F(float, contact_point, [2])                      \
  F(double, slide_arrow, )                          \
  F(double, along_arrow, )                          \
  F(double, across_arrow, )                         \
  F(float, inset_corner, [2])                       \
  F(float, inset_size, [2])                         \
  /* The arrows on the ball (VectorFigures) */      \
  F(std::int32_t, vectors_shown, )                  \
  F(float, centre, [2])                             \
  F(float, velocity_tip, [2])                       \
  F(double, pixel_velocity, [2])                    \
  F(std::int32_t, spin_turn, )                      \
  F(float, spin_tail, [2])                          \
  F(float, spin_tip, [2])
struct OverlayRecord {
  OVERLAY_FIELDS(FIELD_MEMBER)
};

// Everything that one frame draws: the view, the two passes of the ball,
// the far half first, the pinned run's ghost (ghost_shown 0: none) in its
// material, the real ball beside (real_shown 0: none) in its own, the flat text with its line step, and what is drawn over it
// all (null: nothing).
#define FRAME_FIELDS(F)                                    \
  F(ViewRecord, view, )                                    \
  F(PassRecord, passes, [2])                               \
  F(std::int32_t, ghost_shown, )                           \
  F(PassRecord, ghost, )                                   \
  F(float, ghost_material, [4])                            \
  F(std::int32_t, real_shown, )                            \
  F(PassRecord, real, )                                    \
  F(float, real_material, [4])                             \
  F(std::int32_t, run_count, )                             \
  F(TextRunRecord, runs, [max_text_runs])                  \
  F(std::int32_t, line_step, ) /* pixels, for a newline */ \
  F(const OverlayRecord*, overlay, )
struct FrameRecord {
  FRAME_FIELDS(FIELD_MEMBER)
};

// The options of the page that the engine keeps (EngineOptions), as the
// panel sets and reads them: each 1 on, 0 off.
#define OPTIONS_FIELDS(F)                                      \
  F(std::int32_t, running, )                                   \
  F(std::int32_t, follow, )                                    \
  F(std::int32_t, inset, )                                     \
  F(std::int32_t, vectors, )                                   \
  F(std::int32_t, trail, )                                     \
  F(std::int32_t, scale, )                                     \
  F(std::int32_t, ghost_shown, )                               \
  F(std::int32_t, pause_at_bounce, )                           \
  F(PaceKind, pace, )                                          \
  F(std::int32_t, pace_steps, ) /* every pace_frames frames */ \
  F(std::int32_t, pace_frames, )
struct OptionsRecord {
  OPTIONS_FIELDS(FIELD_MEMBER)
};

// A sample that the charts take during a link's replay, after the run's
// take-offs numbered below `take_offs`; the real ball's x and height (m)
// where it runs beside (real_running 1).
#define CHART_SAMPLE_FIELDS(F)    \
  F(std::int32_t, take_offs, )    \
  F(ReadoutsRecord, readouts, )   \
  F(std::int32_t, real_running, ) \
  F(double, real_x, )             \
  F(double, real_height, )
struct ChartSampleRecord {
  CHART_SAMPLE_FIELDS(FIELD_MEMBER)
};

// A link opened: its notice ("" if it was good and its run replayed), the
// language it names (or ""), the charts' samples, the frame that the page
// draws last, and whether choices came after its last step (the page then
// draws the pose held again).
#define LINK_FIELDS(F)                         \
  F(const char*, notice, )                     \
  F(const char*, language, )                   \
  F(std::int32_t, sample_count, )              \
  F(const ChartSampleRecord*, samples, )       \
  F(const FrameRecord*, frame, ) /* or null */ \
  F(std::int32_t, choices_after, )
struct LinkRecord {
  LINK_FIELDS(FIELD_MEMBER)
};

// The ghost of the pinned run, as it stands beside the live ball.
#define GHOST_FIELDS(F)                                                     \
  F(std::int32_t, pinned, )  /* 1 once a run is pinned */                   \
  F(std::int32_t, shown, )   /* 1 while the ghost replays it */             \
  F(std::int32_t, by_time, ) /* 1: aligned by the times since relaunches */ \
  F(Phase, phase, )                                                         \
  F(float, centre, [3])  /* scene units, as the ball's pose */              \
  F(float, angle, )      /* degrees */                                      \
  F(double, radius, )    /* scene units */                                  \
  F(double, steps, )     /* since its launch */                             \
  F(double, time, )      /* s, since its launch */                          \
  F(double, live_time, ) /* s, since the live run's relaunch */             \
  F(float, ball_x, )                                                        \
  F(float, ball_y, )                                                        \
  F(double, pinned_steps, ) /* the pinned run's length */                   \
  F(double, launch_steps, ) /* its steps at its last launch */              \
  F(float, modelview, [16]) /* column by column, as a pass of the ball */
struct GhostRecord {
  GHOST_FIELDS(FIELD_MEMBER)
};

// The real ball beside the ball (trace/real_beside.h): what the next
// launch sets off (a material's index in the presets, -1 for none, and
// its friction, below 0 for the material's own), and the ball that runs:
// its state, its last take-off (J/kg along the floor, and what the
// floor took of it since its launch), and whether its launch presses it in beyond
// Hertz's law (Hertz's largest overlap there); and the ideal ball's last
// take-off beside it.
#define REAL_FIELDS(F)                                        \
  F(std::int32_t, chosen_material, )                          \
  F(double, chosen_friction, )                                \
  F(std::int32_t, running, )                                  \
  F(std::int32_t, material, )                                 \
  F(double, friction, )                                       \
  F(double, mass, )   /* kg */                                \
  F(double, radius, ) /* m */                                 \
  F(Phase, phase, )                                           \
  F(double, clock, ) /* s */                                  \
  F(double, x, )                                              \
  F(double, height, ) /* m, of its lowest point: -d inside */ \
  F(double, vx, )                                             \
  F(double, vy, )                                             \
  F(double, omega, )                                          \
  F(double, r_omega, )                                        \
  F(double, normal_force, ) /* N */                           \
  F(double, tangential_force, )                               \
  F(std::int32_t, sliding, )                                  \
  F(double, slid, ) /* J/kg, since the launch */              \
  F(double, take_off_vx, )                                    \
  F(double, take_off_r_omega, )                               \
  F(double, take_off_along, )                                 \
  F(double, take_off_lost, )                                  \
  F(std::int32_t, beyond_hertz, )                             \
  F(double, max_overlap, ) /* m */                            \
  F(double, ideal_vx, )                                       \
  F(double, ideal_r_omega, )                                  \
  F(double, ideal_along, ) /* J/kg */
struct RealRecord {
  REAL_FIELDS(FIELD_MEMBER)
};

// The run's timeline: its last step, the step shown, and the camera's
// shift at that step.
#define TIMELINE_FIELDS(F)  \
  F(double, last_step, )    \
  F(double, step_shown, )   \
  F(double, camera_shift, ) \
  F(std::int32_t, cached_states, )
struct TimelineRecord {
  TIMELINE_FIELDS(FIELD_MEMBER)
};

// A parameter as the panel offers it: its event name, its reference value
// and the range of its free factors, in hundredths.
#define PARAM_FIELDS(F)                          \
  F(const char*, name, ) /* the trace event's */ \
  F(float, reference, )                          \
  F(std::int32_t, least, )                       \
  F(std::int32_t, most, )
struct ParamRecord {
  PARAM_FIELDS(FIELD_MEMBER)
};
// The parameters, and the menu's factors, entry 1 first.
#define PARAM_TABLE_FIELDS(F)           \
  F(ParamRecord, params, [param_count]) \
  F(float, factors, [menu_entry_count])
struct ParamTableRecord {
  PARAM_TABLE_FIELDS(FIELD_MEMBER)
};

// An event checked as the trace tool reads it (TraceComplaint): what is
// wrong with it, the text refused (empty for none) and, for a bad free
// factor, its parameter (-1 otherwise), so that the page says it in its
// own words.
#define EVENT_CHECK_FIELDS(F) \
  F(ComplaintKind, kind, )    \
  F(const char*, argument, )  \
  F(std::int32_t, param_index, )
struct EventCheckRecord {
  EVENT_CHECK_FIELDS(FIELD_MEMBER)
};

// What the next relaunch takes: the parameters' values and the HUD's
// ratios after the choice that Relaunch would make now (the last choice
// once more), the flight's time step and the keep mode; and the half
// period of the last contact (0 before the first), in seconds. pending: 1
// while a choice made since the last step waits for the next, which
// launches the ball with these values.
#define NEXT_LAUNCH_FIELDS(F)     \
  F(float, values, [param_count]) \
  F(float, ratios, [param_count]) \
  F(float, flight_dt, )           \
  F(KeepMode, keep_mode, )        \
  F(float, contact_duration, )    \
  F(std::int32_t, pending, )
struct NextLaunchRecord {
  NEXT_LAUNCH_FIELDS(FIELD_MEMBER)
};

// A piece of the CSV, whole rows, in the module's memory while the script
// takes it.
#define CSV_PIECE_FIELDS(F) \
  F(const char*, data, )    \
  F(std::int32_t, size, ) /* bytes */
struct CsvPieceRecord {
  CSV_PIECE_FIELDS(FIELD_MEMBER)
};

// Every record in the layout table: R(type, the table's name, field list).
#define BOUNDARY_RECORDS(R)                               \
  R(TextRunRecord, text_run, TEXT_RUN_FIELDS)             \
  R(PassRecord, pass, PASS_FIELDS)                        \
  R(MeshRecord, mesh, MESH_FIELDS)                        \
  R(ViewRecord, view, VIEW_FIELDS)                        \
  R(FloorQuad, floor_quad, FLOOR_QUAD_FIELDS)             \
  R(SceneRecord, scene, SCENE_FIELDS)                     \
  R(StateRecord, state, STATE_FIELDS)                     \
  R(ReadoutsRecord, readouts, READOUTS_FIELDS)            \
  R(MeasuresRecord, measures, MEASURES_FIELDS)            \
  R(PictureRecord, picture, PICTURE_FIELDS)              \
  R(TakeOffRecord, take_off, TAKE_OFF_FIELDS)             \
  R(OverlayLine, overlay_line, OVERLAY_LINE_FIELDS)       \
  R(OverlayRect, overlay_rect, OVERLAY_RECT_FIELDS)       \
  R(OverlayTextRecord, overlay_text, OVERLAY_TEXT_FIELDS) \
  R(OverlayRecord, overlay, OVERLAY_FIELDS)               \
  R(FrameRecord, frame, FRAME_FIELDS)                     \
  R(OptionsRecord, options, OPTIONS_FIELDS)               \
  R(ChartSampleRecord, chart_sample, CHART_SAMPLE_FIELDS) \
  R(LinkRecord, link, LINK_FIELDS)                        \
  R(GhostRecord, ghost, GHOST_FIELDS)                     \
  R(RealRecord, real, REAL_FIELDS)                        \
  R(TimelineRecord, timeline, TIMELINE_FIELDS)            \
  R(ParamRecord, param, PARAM_FIELDS)                     \
  R(ParamTableRecord, param_table, PARAM_TABLE_FIELDS)    \
  R(EventCheckRecord, event_check, EVENT_CHECK_FIELDS)    \
  R(NextLaunchRecord, next_launch, NEXT_LAUNCH_FIELDS)    \
  R(CsvPieceRecord, csv_piece, CSV_PIECE_FIELDS)

// The layout that a field list gives: each field at the first offset past
// the one before that its alignment allows, the size rounded up to the
// largest alignment.
struct FieldShape {
  std::size_t size;
  std::size_t align;
};
template <std::size_t N>
constexpr bool laid_out_as_listed(const std::size_t (&offsets)[N],
                                  std::size_t size,
                                  const FieldShape (&fields)[N]) {
  std::size_t end = 0;
  std::size_t align = 1;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t a = fields[i].align;
    const std::size_t at = (end + a - 1) / a * a;
    if (offsets[i] != at) return false;
    end = at + fields[i].size;
    align = a > align ? a : align;
  }
  return size == (end + align - 1) / align * align;
}

// A record's fields: RecordFields<R>::each(record, visit) calls
// visit(name, field, offset) for each field in the order of its list.
// Each record's size and offsets are checked against its list, and so is
// the number of its members (a structured binding names exactly as many as
// there are): a member written into a struct but not into its list, even
// into its padding, fails the build.
template <class Record>
struct RecordFields;

#define BOUNDARY_VISIT_FIELD(type, name, dimensions) \
  visit(#name, r.name, offsetof(Self, name));
#define BOUNDARY_FIELD_SHAPE(type, name, dimensions) \
  FieldShape{sizeof(type dimensions), alignof(type dimensions)},
#define BOUNDARY_FIELD_OFFSET(type, name, dimensions) offsetof(Self, name),
#define BOUNDARY_FIELD_NAME(type, name, dimensions) , name
#define BOUNDARY_APPLY(macro, ...) macro(__VA_ARGS__)
#define BOUNDARY_DROP_FIRST(first, ...) __VA_ARGS__
#define BOUNDARY_FIELD_NAMES(LIST) \
  BOUNDARY_APPLY(BOUNDARY_DROP_FIRST, LIST(BOUNDARY_FIELD_NAME))

#define BOUNDARY_RECORD_FIELDS(Record, name_in_table, LIST)                 \
  template <>                                                               \
  struct RecordFields<Record> {                                             \
    using Self = Record;                                                    \
    static constexpr const char* table_name = #name_in_table;               \
    template <class Visit>                                                  \
    static void each(Record& r, Visit&& visit) {                            \
      LIST(BOUNDARY_VISIT_FIELD)                                            \
    }                                                                       \
    static constexpr FieldShape shapes[] = {LIST(BOUNDARY_FIELD_SHAPE)};    \
    static constexpr std::size_t offsets[] = {LIST(BOUNDARY_FIELD_OFFSET)}; \
    static_assert(std::is_standard_layout_v<Record>);                       \
    static_assert(laid_out_as_listed(offsets, sizeof(Record), shapes),      \
                  #Record ": its size or an offset is not its list's");     \
    static void members(Record& r) {                                        \
      [[maybe_unused]] auto& [BOUNDARY_FIELD_NAMES(LIST)] = r;              \
    }                                                                       \
  };
BOUNDARY_RECORDS(BOUNDARY_RECORD_FIELDS)

// The layout table as JSON:
//   {"records": {NAME: {"size": BYTES, "fields": {FIELD: {"offset": BYTES,
//     "type": "f32"|"f64"|"i32"|"u8"|"ptr"|RECORD, "count": N,
//     "shape": [N, ...]}}}},
//    "enums": {NAME: {VALUE_NAME: NUMBER}},
//    "constants": {NAME: NUMBER}}
// "count" is the number of elements of a field (1 for a scalar), "shape"
// the sizes of its array's dimensions ([] for a scalar); a field of a
// record type names that record. The constants: the longest link's steps
// and characters, the text's line step (draw/frame.h), the desktop window's
// size and its steps in a frame, and the Return key's character code.
std::string boundary_layout_json();
