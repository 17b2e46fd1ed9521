// The lesson's engine: one animation and everything that follows it, the
// lesson's run, its record, its timeline, the pinned run's ghost, the pace,
// the trail and the options of what is drawn over it, behind a handle. The
// web page drives one; every rule of the run lives here: what a step adds
// to the trail, what a relaunch clears, what survives a fresh start, and
// the one order in which a link's choices meet its steps. No drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyboard.h"
#include "draw/follow.h"
#include "draw/frame.h"
#include "draw/overlay.h"
#include "lesson/ghost.h"
#include "lesson/pace.h"
#include "lesson/readouts.h"
#include "lesson/record.h"
#include "lesson/rewind.h"
#include "lesson/run.h"
#include "lesson/trail.h"
#include "menus/menu_table.h"
#include "trace/events.h"

// What a fresh start keeps: the pace with its options (the rate and the
// frame it has reached in it, real time and where its clock stands, the
// stop at each bounce) and the options of what is drawn: over the scene,
// whether the camera follows the ball and whether the ghost is shown.
// Everything else starts again: the animation and its run, the record, the
// timeline and the follow camera's place (the window's view), the pin and
// its ghost, the trail, the idle toggle (start_idle_toggle), the animation
// stopped and not held, the frames handed out, the stop at a bounce and the
// link read last.
struct EngineSettings {
  Pacer pacer;
  OverlayOptions overlay;
  bool follow = false;
  bool ghost_shown = true;
};

// The options in one record, as set_options() takes them and options()
// reads them back.
struct EngineOptions {
  bool follow = false;  // the camera keeps the ball in view
  OverlayOptions overlay;
  bool pause_at_bounce = false;
  int rate_steps = 2;  // steps every rate_frames frames, unless real_time
  int rate_frames = 1;
  bool real_time = false;
  // The pinned run's ghost drawn while it replays (it replays all the same).
  bool ghost_shown = true;
  // The animation running, as a key or the page started it; set from the
  // panel, false pauses it held (pause()) and true runs it on (run()).
  bool running = false;
};

// What a frame is asked for: the steps that the pace gives at the page's
// clock; exactly the steps given (0: the pose held drawn again); or the
// pose held drawn again with the camera where it stands (a step shown
// again). The first two move the follow camera first, from the pose drawn
// last.
enum class FrameKind { paced, steps, held };

// Everything that one frame of the page draws.
struct EngineFrame {
  Frame frame;
  CameraShift camera;              // the view's shift and rise
  std::optional<BallPose> ghost;   // while shown and replaying
  std::optional<BallPose> real;    // while a real ball runs beside
  std::optional<Overlay> overlay;  // none while every option is off
};

// The charts' bound on their samples: a link's replay samples every
// ceil(steps / max_chart_points)-th step.
constexpr std::uint64_t max_chart_points = 1500;

// A sample of the figures that the charts take during a link's replay.
struct ChartSample {
  std::uint64_t step;
  // The run's first take-offs (LessonRun::take_offs()) that the charts take
  // before this sample.
  std::size_t take_offs;
  Readouts figures;
  int bounces;
  int keep_mode;
  double ball_x;      // m
  double ball_y;      // m
  double ball_angle;  // degrees
  std::optional<RealView> real;  // while a real ball runs beside
};

// A link's run replayed to its last step, held there. The last frame shows
// the last one or two steps, as a frame of the page's pace drew them: one
// step when a choice came just before the last step (the ball whole at its
// launch), otherwise two (one if the run is one step long), none for a
// run of no step. The charts take the samples in order, each after its
// take-offs; then the rest of the run's take-offs, those of the last
// frame and of the choices made after the last step.
struct LinkReplay {
  int last_frame_steps = 0;
  Frame last_frame;
  std::vector<ChartSample> samples;  // the last is the last frame's
  // Choices after the last step were made at the end, after the last
  // frame: the ball stays where it was, and the page draws it again.
  bool choices_after = false;
};

class LessonEngine {
 public:
  explicit LessonEngine(const EngineSettings& settings = {});
  ~LessonEngine();
  LessonEngine(const LessonEngine&) = delete;
  LessonEngine& operator=(const LessonEngine&) = delete;

  // A fresh start: everything as start-up leaves it but what settings()
  // keeps.
  void start();
  EngineSettings settings() const;

  // Steps, no frame; each adds the ball's pose to the trail.
  void steps(std::uint64_t count);
  // A frame of exactly `steps` steps (0: the pose held drawn again).
  Frame next_frame(int steps);
  // A frame of the steps that the pace gives, `wall_seconds` after the
  // last running frame (real time only). The trail takes the poses that
  // the frame draws, the last two of its steps.
  Frame paced_frame(double wall_seconds);
  // Whether the last paced frame ended on an impact to stop at.
  bool stopped_at_bounce() const;
  // Frames handed out since the start.
  double frames() const;

  // A menu entry (numbered as in menus/menu_table.h), kept in the run's
  // record.
  MenuOutcome choose(int menu, int value);
  // A choice made now; the trail starts again at the launch.
  void choose(const TraceEvent& event);
  // The last choice made once more; returns it.
  TraceEvent relaunch();

  // Step `step` of the run shown again (at most its last step), held
  // there with the camera as it was at that step (its rise found again
  // from the pose shown); the trail is the path from the launch in force
  // to it, as a link's replay to that step draws it.
  void show_step(std::uint64_t step);
  // The run shown pinned: its ghost replays it after each relaunch.
  void pin();
  void unpin();

  // A key: the idle toggle as the key leaves it, the animation running or
  // stopped by it.
  KeyAction press_key(unsigned char key);

  // The frame of the `steps` steps just taken.
  Frame frame_of(int steps);
  // What is drawn over the pose drawn last, for a window of `width` by
  // `height` pixels and the camera's shift and rise.
  Overlay overlay(int width, int height, double shift, double rise) const;

  // One frame of the page, for a window of `width` by `height` pixels:
  // with the camera following (follow_ball_both from the pose drawn last,
  // the timeline keeping its shift with the steps that follow), the steps
  // asked for, the ghost and the overlay. A paced frame takes no step while
  // held (it is no longer held once running); `clock_ms` is the page's
  // clock, whose time since the last running frame real time takes; a
  // paced frame that stops at a bounce pauses.
  EngineFrame page_frame(FrameKind kind, int steps, double clock_ms, int width,
                         int height);
  // The camera as the last frame drew it or a step shown again placed it.
  CameraShift camera() const;
  // `frame` as the page draws it now: with the camera, the ghost and the
  // overlay of the pose drawn last.
  EngineFrame framed(Frame frame, int width, int height) const;

  // From the panel: run on at the pace from now; pause, held (a redraw
  // takes no step); held, paused first if running.
  void run_on();
  void pause();
  void hold();
  bool running() const;
  bool held() const;

  // Every option at once: each that differs from what is in force is set
  // as its own setter below sets it.
  void set_options(const EngineOptions& options);
  EngineOptions options() const;
  // The follow camera on or off; it starts again at the window's view.
  void set_follow(bool on);
  void set_overlay(const OverlayOptions& overlay);
  void set_ghost_shown(bool on);
  void set_pause_at_bounce(bool on);
  void set_rate(int steps, int frames);
  void set_real_time(bool on);
  // Started or stopped from outside the keyboard: the idle toggle as the
  // key press that did so would leave it.
  void set_running(bool on);

  // A link's fragment read: "" if the whole of it is good (it is then kept
  // as the link read last), otherwise the line that says what is wrong.
  std::string read_link(std::string_view fragment);
  const RunRecord& link() const;
  const std::string& link_language() const;
  // A fresh start, then `record`'s run replayed through the trace's one
  // order of choices and steps, to its last step, then its choices after
  // the last step. Held there; running or not as before. The camera follows
  // before the last frame, as before any frame.
  LinkReplay open_link(RunRecord record);

  // The state, read back.
  const Animation& animation() const;
  const LessonRun& run() const;
  RunRecord record() const;
  // The choice that relaunch() would make now.
  TraceEvent relaunch_choice() const;
  const RunTimeline& timeline() const;
  const GhostRun& ghost() const;
  const Trail& trail() const;
  const OverlayOptions& overlay_options() const;
  const Pacer& pacer() const;
  int idle_toggle() const;

 private:
  struct Parts;
  // What a frame shows, counted among the frames handed out.
  Frame counted(Frame frame);
  Frame paced_frame_at(double clock_ms);
  void follow();
  // One step of the run, and of the trail unless `traced` is false (a step
  // before a relaunch that clears it).
  void step(bool traced = true);
  void relaunched();
  Trail& trail_now() const;

  std::unique_ptr<Parts> parts_;
};

// An engine by its handle, as a world in a physics library: the slot's
// number from 1 (0 for none) and its generation, so that the handle of an
// engine destroyed no longer reaches the one made in its slot after it.
struct EngineId {
  std::uint16_t index1;
  std::uint16_t generation;
};

constexpr EngineId null_engine_id{0, 0};

EngineId create_engine(const EngineSettings& settings = {});
void destroy_engine(EngineId id);
// The engine, or nullptr for a handle of none or of an engine destroyed.
LessonEngine* engine_of(EngineId id);
bool engine_valid(EngineId id);

// The handle as one number, to hand to a script, and back.
std::uint32_t store_engine_id(EngineId id);
EngineId load_engine_id(std::uint32_t bits);
