// The pop-up menu, driven by its labels: it opens anywhere in the window,
// "Quit" ends the program, a parameter choice changes that parameter's HUD
// line alone and relaunches the ball, and the keep commands decide how
// choices combine.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_logic.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

using Path = std::vector<std::string>;

struct Spot {
  const char* name;
  int x;
  int y;
};

// Corners and the middle of the 750 by 750 window, and a spot over the
// HUD. (GLUT opens no menu on the window's very first row or column, so the
// corners are taken one pixel in.)
const Spot menu_spots[] = {
    {"TopLeft", 1, 1},         {"TopRight", 749, 1}, {"BottomLeft", 1, 749},
    {"BottomRight", 749, 749}, {"Middle", 375, 375}, {"OverTheHud", 300, 700},
};

void PrintTo(const Spot& spot, std::ostream* out) { *out << spot.name; }

class MenuAnywhereTest : public ProgramTest,
                         public ::testing::WithParamInterface<Spot> {};

TEST_P(MenuAnywhereTest, RightButtonOpensTheMenuAtThePointerAndQuitEnds) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  const Spot spot = GetParam();
  const Window menu = app->open_menu(spot.x, spot.y);
  const Rect r = app->x().geometry(menu);
  EXPECT_EQ(r.x, spot.x);
  EXPECT_EQ(r.y, spot.y);
  // A click (press and release) leaves it open.
  EXPECT_TRUE(app->x().viewable(menu));
  EXPECT_EQ(app->open_menus().size(), 1u);
  app->choose_in(menu, {quit_label});
  expect_exit_status_zero();
}

INSTANTIATE_TEST_SUITE_P(Spots, MenuAnywhereTest,
                         ::testing::ValuesIn(menu_spots),
                         [](const auto& info) { return info.param.name; });

using MenuTest = ProgramTest;

TEST_F(MenuTest, QuitWhileRunningEndsWithStatusZero) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  app->press(XK_Return);
  app->press(XK_Return);
  ASSERT_TRUE(app->keeps_moving());
  app->choose({quit_label});
  expect_exit_status_zero();
}

TEST_F(MenuTest, EachParameterChoiceChangesItsOwnHudLineAlone) {
  ASSERT_NO_FATAL_FAILURE(reach_hud());
  // Each parameter in turn, through every scale entry; in keep mode 0 each
  // choice puts the parameter chosen before back to 100%.
  for (int k = 0; k < param_count; ++k) {
    const std::string entry = scale_labels[k % menu_entry_count + 1];
    app->choose({param_menu_labels[k], entry});
    HudText expected = hud_at_start_up();
    expected[k] = hud_number_for(entry);
    std::string why;
    ASSERT_TRUE(app->wait_for_hud(hud, expected, &why))
        << param_menu_labels[k] << " / " << entry << ": " << why;
  }
}

TEST_F(MenuTest, ChoosingTheSameEntryTwiceReadsAsOnce) {
  ASSERT_NO_FATAL_FAILURE(reach_hud());
  HudText expected = hud_at_start_up();
  expected[3] = "300";
  for (int time = 0; time < 2; ++time) {
    app->choose({param_menu_labels[3], scale_labels[7]});
    std::string why;
    ASSERT_TRUE(app->wait_for_hud(hud, expected, &why)) << why;
  }
}

// The keep commands: a table of choices and the HUD that each leaves.
TEST_F(MenuTest, KeepCommandsDecideWhetherChoicesAccumulate) {
  ASSERT_NO_FATAL_FAILURE(reach_hud());
  const std::string vyo_menu = param_menu_labels[1];
  const std::string mass_menu = param_menu_labels[5];
  const std::string up_25 = scale_labels[5];
  const std::string down_50 = scale_labels[1];
  struct Step {
    Path path;
    std::string vyo;   // HUD line 1
    std::string mass;  // HUD line 5; every other line reads 100
  };
  const std::vector<Step> steps = {
      // Start-up: keep mode 0, each choice starts from the reference values.
      {{vyo_menu, up_25}, "125", "100"},
      {{mass_menu, down_50}, "100", " 50"},
      // From now on choices accumulate, starting from the reference values.
      {{keep_modified_label}, "100", "100"},
      {{vyo_menu, up_25}, "125", "100"},
      {{mass_menu, down_50}, "125", " 50"},
      {{speed_menu_label, speed_labels[4]}, "125", " 50"},
      // A factor replaces the last one; it never compounds.
      {{vyo_menu, down_50}, " 50", " 50"},
      {{vyo_menu, up_25}, "125", " 50"},
      // Back to mode 0: a speed choice too goes back to the reference values.
      {{keep_original_label}, "100", "100"},
      {{vyo_menu, up_25}, "125", "100"},
      {{speed_menu_label, speed_labels[3]}, "100", "100"},
      {{mass_menu, down_50}, "100", " 50"},
      {{keep_modified_label}, "100", "100"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    app->choose(steps[i].path);
    HudText expected = hud_at_start_up();
    expected[1] = steps[i].vyo;
    expected[5] = steps[i].mass;
    std::string why;
    ASSERT_TRUE(app->wait_for_hud(hud, expected, &why))
        << "step " << i << " (" << steps[i].path.back() << "): " << why;
  }
}

// Every choice but "Quit" relaunches the ball from the floor: stopped far
// from its launch point, it is drawn there again at the next frame.
struct Choice {
  const char* name;
  Path path;
};

void PrintTo(const Choice& choice, std::ostream* out) { *out << choice.name; }

class RelaunchTest : public ProgramTest,
                     public ::testing::WithParamInterface<Choice> {};

TEST_P(RelaunchTest, ChoiceRelaunchesTheBallFromTheFloor) {
  const auto first = app->wait_for_picture(shows_intro);
  ASSERT_TRUE(first);
  const auto launch = find_ball(*first);
  ASSERT_TRUE(launch) << "no ball in the first frame";

  app->press(XK_Return);
  app->press(XK_Return);
  constexpr double far_away = 60;  // pixels; the ball is about 50 across
  ASSERT_TRUE(app->wait_for_picture([&](const Image& now) {
    const auto ball = find_ball(now);
    return ball && distance(*ball, *launch) > far_away;
  })) << "the ball never left its launch point";
  app->press(XK_Return);
  ASSERT_TRUE(app->stays_still());
  const auto stopped = find_ball(app->picture());
  ASSERT_TRUE(stopped);
  ASSERT_GT(distance(*stopped, *launch), far_away / 2);

  app->choose(GetParam().path);
  // Closing the menu exposes the window: the next frames show the ball back
  // at the launch point, a step or two into its new flight.
  constexpr double at_launch = 6;  // pixels
  EXPECT_TRUE(app->wait_for_picture(
      [&](const Image& now) {
        const auto ball = find_ball(now);
        return ball && distance(*ball, *launch) < at_launch;
      },
      change_limit, /*nudge=*/true))
      << "the ball was not relaunched from its launch point";
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RelaunchTest,
    ::testing::Values(
        Choice{"VxoUp25", {param_menu_labels[0], scale_labels[5]}},
        Choice{"GravityDown5", {param_menu_labels[7], scale_labels[3]}},
        Choice{"Slower", {speed_menu_label, speed_labels[1]}},
        Choice{"KeepModified", {keep_modified_label}},
        Choice{"KeepOriginal", {keep_original_label}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
