// Random input against the real program for half a minute: character keys
// (Escape aside), menu choices (Quit aside), exposures and window sizes from
// 1 by 1 to 2000 by 1500. The program must stay alive and answer, print
// nothing, keep its resident memory level, and end with status 0 on Escape.
//
// The seed is printed, and named in every failure; RANDOM_INPUT_SEED=<seed>
// replays a run.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "menus/menu_logic.h"
#include "tests/e2e/program_under_test.h"
#include "tests/e2e/watchdog.h"

namespace {

constexpr unsigned default_seed = 20240521;
constexpr std::chrono::seconds warm_up{15};
constexpr std::chrono::seconds random_phase{30};
constexpr std::chrono::seconds test_limit{200};  // CMake allows 240
constexpr milliseconds checkpoint_every{5000};

// Window sizes, as a window manager might impose them.
constexpr int min_size = 1;
constexpr int max_width = 2000;
constexpr int max_height = 1500;
// Room for the top-level menu right of and below the pointer, anywhere in
// the largest window, so that the menu never opens under the pointer.
constexpr int screen_width = 2400;
constexpr int screen_height = 1900;

// Once the program has drawn at every size for a while, its resident memory
// still moves with the frame buffers that the GL driver reallocates at each
// resize and with the freed blocks that the allocator keeps: up to about
// 10 MB in trial runs. Allowed above the warm-up's peak: two colour buffers
// of the largest window (2 x 2000 x 1500 x 4 bytes, about 23 MB), which a
// leak of 8 kB a frame exceeds in the frames of half a minute. The
// sanitizers' allocator holds freed memory back on purpose: its hold is cut
// to 16 MB, and allowed for on top.
constexpr long rss_margin_kb = 2 * 2000L * 1500 * 4 / 1024;
#ifdef E2E_SANITIZED
constexpr long quarantine_kb = 16 * 1024;
const char* const memory_env = "ASAN_OPTIONS=quarantine_size_mb=16";
#else
constexpr long quarantine_kb = 0;
const char* const memory_env = "E2E_MEMORY_CHECK=1";  // no change
#endif

const unsigned long character_keys[] = {
    XK_a,     XK_b,      XK_q,     XK_z,           XK_0,         XK_7,
    XK_space, XK_Return, XK_Tab,   XK_comma,       XK_period,    XK_minus,
    XK_slash, XK_equal,  XK_grave, XK_bracketleft, XK_BackSpace,
};

unsigned seed() {
  const char* text = std::getenv("RANDOM_INPUT_SEED");
  return text != nullptr
             ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
             : default_seed;
}

class RandomInput {
 public:
  RandomInput(ProgramUnderTest& app, unsigned seed)
      : app_(app), random_(seed) {}

  int between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }

  void log(const std::string& action) {
    recent_.push_back(action);
    if (recent_.size() > 12) recent_.pop_front();
  }
  std::string recent() const {
    std::string text;
    for (const std::string& a : recent_) text += "  " + a + "\n";
    return text;
  }

  void key() {
    const auto count = static_cast<int>(std::size(character_keys));
    const unsigned long keysym = character_keys[between(0, count - 1)];
    log("key " + std::to_string(keysym));
    app_.press(keysym);
  }

  void expose() {
    log("expose");
    app_.expose();
  }

  void resize(int width, int height) {
    log("resize " + std::to_string(width) + "x" + std::to_string(height));
    app_.x().resize(app_.window(), width, height);
  }

  void resize() {
    // Mostly any size, now and then the extremes.
    switch (between(0, 5)) {
      case 0:
        resize(min_size, min_size);
        break;
      case 1:
        resize(max_width, max_height);
        break;
      case 2:
        resize(between(min_size, 20), between(min_size, 20));
        break;
      default:
        resize(between(min_size, max_width), between(min_size, max_height));
    }
  }

  // A random choice anywhere in the window, "Quit" aside.
  void menu() {
    const Rect g = app_.geometry();
    if (g.width < 3 || g.height < 3) return;  // no room for the pointer
    const std::vector<std::string> top = top_menu_labels();
    std::vector<std::string> path = {top[static_cast<std::size_t>(
        between(1, static_cast<int>(top.size()) - 1))]};
    const std::vector<std::string> sub = submenu_labels(path[0]);
    if (!sub.empty()) {
      path.push_back(sub[static_cast<std::size_t>(
          between(0, static_cast<int>(sub.size()) - 1))]);
    }
    const int x = between(1, g.width - 1), y = between(1, g.height - 1);
    std::string text = "menu at " + std::to_string(x) + "," + std::to_string(y);
    for (const std::string& p : path) text += " / " + p;
    log(text);
    app_.choose(path, x, y);
  }

  void any() {
    const int pick = between(0, 99);
    if (pick < 35) {
      key();
    } else if (pick < 55) {
      menu();
    } else if (pick < 75) {
      expose();
    } else {
      resize();
    }
  }

 private:
  ProgramUnderTest& app_;
  std::mt19937 random_;
  std::deque<std::string> recent_;
};

// The program answers: back at its start-up size, exposures make it draw
// again (the ball moves), and the overlay is the HUD.
void expect_answers(ProgramUnderTest& app, const std::string& context) {
  ASSERT_TRUE(app.running()) << "the program ended\n" << context;
  ASSERT_TRUE(app.x().viewable(app.window())) << "the window is gone\n"
                                              << context;
  app.x().resize(app.window(), 750, 750);
  const auto sized = app.wait_for_picture(
      [](const Image& now) { return now.width == 750 && now.height == 750; });
  ASSERT_TRUE(sized) << context;
  const Image before = *sized;
  const auto after = app.wait_for_picture(
      [&](const Image& now) { return now != before && shows_hud(now); },
      change_limit, /*nudge=*/true);
  EXPECT_TRUE(after) << "no new frame with the HUD after exposures\n"
                     << context;
  EXPECT_EQ(app.output(), "") << context;
}

TEST(RandomInputTest, StaysAliveAnswersPrintsNothingAndKeepsItsMemory) {
  Watchdog watchdog{test_limit};
  const unsigned run_seed = seed();
  std::printf("random input seed: %u (RANDOM_INPUT_SEED=%u replays it)\n",
              run_seed, run_seed);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(run_seed));
  // Every failure below names the seed, so that its log is enough to replay
  // the run.
  SCOPED_TRACE("random input seed " + std::to_string(run_seed) +
               "; RANDOM_INPUT_SEED=" + std::to_string(run_seed) +
               " replays this run");

  ProgramUnderTest app(screen_width, screen_height, {memory_env});
  ASSERT_TRUE(app.wait_for_picture(shows_intro));
  RandomInput input(app, run_seed);

  // Warm-up: the program draws at the largest size, running, opens both
  // kinds of submenu and goes down to the smallest size; then random input
  // until its memory has settled, the baseline.
  input.resize(max_width, max_height);
  ASSERT_TRUE(app.wait_for_picture(
      [](const Image& now) {
        return now.width == max_width && (shows_intro(now) || shows_hud(now));
      },
      change_limit, /*nudge=*/true))
      << "nothing drawn at the largest size";
  input.log("key Return, Return");
  app.press(XK_Return);
  app.press(XK_Return);
  ASSERT_TRUE(app.keeps_moving()) << "no animation at the largest size";
  ASSERT_NO_THROW(app.choose({speed_menu_label, speed_labels[2]}, 100, 100));
  ASSERT_NO_THROW(
      app.choose({param_menu_labels[4], scale_labels[6]}, 1800, 1300));
  input.resize(min_size, min_size);
  input.expose();
  input.resize(max_width, min_size);
  input.resize(min_size, max_height);
  ASSERT_NO_FATAL_FAILURE(expect_answers(app, input.recent()));

  long baseline_kb = 0;
  long peak_kb = 0;
  long actions = 0;
  const auto settled = Clock::now() + warm_up;
  const auto end = settled + random_phase;
  auto next_checkpoint = Clock::now() + checkpoint_every;
  while (Clock::now() < end) {
    try {
      input.any();
    } catch (const std::exception& error) {
      FAIL() << error.what() << "\nseed " << run_seed << ", last actions:\n"
             << input.recent();
    }
    ++actions;
    long& high_water = Clock::now() < settled ? baseline_kb : peak_kb;
    high_water = std::max(high_water, app.resident_kb());
    if (Clock::now() >= next_checkpoint) {
      ASSERT_NO_FATAL_FAILURE(expect_answers(app, input.recent()));
      next_checkpoint = Clock::now() + checkpoint_every;
    }
  }
  ASSERT_NO_FATAL_FAILURE(expect_answers(app, input.recent()));
  ASSERT_GT(baseline_kb, 0);

  const long allowed_kb = baseline_kb + rss_margin_kb + quarantine_kb;
  std::printf(
      "%ld random actions; resident memory %ld kB after warm-up, "
      "peak %ld kB afterwards (allowed %ld kB)\n",
      actions, baseline_kb, peak_kb, allowed_kb);
  EXPECT_LE(peak_kb, allowed_kb) << "resident memory grows";

  app.press(XK_Escape);
  const auto status = app.wait_for_exit();
  ASSERT_TRUE(status) << "Escape did not end the program";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(app.output(), "");
}

}  // namespace
