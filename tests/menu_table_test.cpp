// The rules that the desktop and the web page share beyond the model: the
// menu tree as data, where each menu's choices go, and the keyboard's
// toggle.
#include "menus/menu_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyboard.h"
#include "menus/menu_logic.h"
#include "tests/model_fixture.h"

namespace {

// Compares the rows that menu_items returns with literal tables, then feeds choices to
// choose_menu_item and keys to press_key and checks both the returned outcome and the state left
// behind. The tree tests hold no state. The choice test works on the fixture's animation and reads
// the effects through model, a reference into it, while the keyboard test passes one int from
// press to press. In both of these, later checks build on earlier calls, so their order matters.
std::vector<std::string> labels_of(int menu) {
  std::vector<std::string> labels;
  for (const MenuItem& item : menu_items(menu)) labels.push_back(item.label);
  return labels;
}

TEST(MenuTree, TopLevelHoldsTheCommandsThenTheNineSubmenus) {
  const std::vector<MenuItem> top = menu_items(top_menu);
  // Has to be an ASSERT: the loop below indexes the twelve expected rows by top.size(), so a
  // longer menu would read past the table.
  ASSERT_EQ(top.size(), 12u);
  const struct {
    const char* label;
    int value;
    int submenu;
  } expected[] = {{"Quit", 10, no_submenu},
                  {"demo keep original data", 20, no_submenu},
                  {"demo keep modified data from now", 30, no_submenu},
                  {"Change_speed", 0, speed_menu},
                  {"Change_Vxo", 0, first_param_menu + 0},
                  {"Change_Vyo", 0, first_param_menu + 1},
                  {"Change_Theta_o", 0, first_param_menu + 2},
                  {"Change_Y", 0, first_param_menu + 3},
                  {"Change_radius", 0, first_param_menu + 4},
                  {"Change_mass", 0, first_param_menu + 5},
                  {"Change_nu", 0, first_param_menu + 6},
                  {"Change_gravity", 0, first_param_menu + 7}};
  for (std::size_t i = 0; i < top.size(); ++i) {
    // Labels are C strings, so STREQ compares their characters where EXPECT_EQ would compare
    // pointers.
    EXPECT_STREQ(top[i].label, expected[i].label) << "item " << i;
    EXPECT_EQ(top[i].value, expected[i].value) << "item " << i;
    EXPECT_EQ(top[i].submenu, expected[i].submenu) << "item " << i;
  }
}

TEST(MenuTree, SubmenusListTheirSevenEntriesWithValuesOneToSeven) {
  const std::vector<std::string> scale = {
      "decrease  50%", "decrease  25%",  "decrease   5%", "increase   5%",
      "increase  25%", "increase  100%", "increase  200%"};
  const std::vector<std::string> speed = {
      "slower", "slow",    "demo speed",   "fast",
      "faster", "fastest", "super fastest"};
  EXPECT_EQ(labels_of(speed_menu), speed);
  for (int k = 0; k < param_count; ++k) {
    EXPECT_EQ(labels_of(first_param_menu + k), scale) << "parameter " << k;
  }
  // An empty list would pass this loop unnoticed; the label comparisons above are what hold the
  // speed and parameter menus to seven entries. Values are the index plus one, so "demo speed" at
  // index 2 has value 3.
  for (int menu = 0; menu < top_menu; ++menu) {
    const std::vector<MenuItem> items = menu_items(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].value, static_cast<int>(i) + 1);
      EXPECT_EQ(items[i].submenu, no_submenu);
    }
  }
  EXPECT_TRUE(menu_items(menu_count).empty());
}

using MenuChoice = ModelFixture;

// Each menu's choices reach the handler of that menu and no other: a
// parameter submenu scales its own parameter, the speed submenu sets the
// step, the keep commands set the mode, and "Quit" changes nothing.
TEST_F(MenuChoice, EachMenuActsOnWhatItNames) {
  for (int k = 0; k < param_count; ++k) {
    // Clears the ratio set by the previous round, which would otherwise break the 1.0 check for
    // the other parameters. The assignment keeps the same object, so model still refers to it.
    animation = Animation{};
    EXPECT_EQ(choose_menu_item(animation, first_param_menu + k, 7),
              MenuOutcome::relaunched);
    for (int j = 0; j < param_count; ++j) {
      // Entry 7 is "increase  200%", hence 1 + 2 = 3 times the reference.
      EXPECT_EQ(model.param_ratio[j], j == k ? 3.0f : 1.0f)
          << "menu of parameter " << k << ", ratio " << j;
    }
  }

  animation = Animation{};
  EXPECT_EQ(choose_menu_item(animation, speed_menu, 5),
            MenuOutcome::relaunched);
  // The presets are indexed by the menu value itself, not by the value minus one.
  EXPECT_EQ(model.flight_dt, speed_presets[5]);

  // Going to 1 first makes the return to 0 below a visible change.
  EXPECT_EQ(choose_menu_item(animation, top_menu, keep_modified_command),
            MenuOutcome::relaunched);
  EXPECT_EQ(animation.keep_mode, 1);
  EXPECT_EQ(choose_menu_item(animation, top_menu, keep_original_command),
            MenuOutcome::relaunched);
  EXPECT_EQ(animation.keep_mode, 0);

  // Moves the clock and the ball away from their launch values, so that a choice that wrongly
  // reset them would show up below.
  steps(40);
  const ModelState before = model;
  EXPECT_EQ(choose_menu_item(animation, top_menu, quit_command),
            MenuOutcome::quit);
  // Value 0 is what the rows that open a submenu carry.
  EXPECT_EQ(choose_menu_item(animation, top_menu, 0), MenuOutcome::nothing);
  EXPECT_EQ(choose_menu_item(animation, menu_count, 1), MenuOutcome::nothing);
  EXPECT_EQ(model.sim_clock, before.sim_clock);
  EXPECT_EQ(model.ball_x, before.ball_x);
  EXPECT_EQ(model.relaunch_pending, before.relaunch_pending);
}

TEST(Keyboard, FirstKeyLeavesItStoppedSecondStartsItEscapeQuits) {
  int toggle = start_idle_toggle;
  const struct {
    unsigned char key;
    KeyAction action;
    int toggle_after;
  } presses[] = {
      {'\r', KeyAction::stop, 0}, {'\r', KeyAction::run, 1},
      {'a', KeyAction::stop, 0},  {' ', KeyAction::run, 1},
      {27, KeyAction::quit, 1},   {127, KeyAction::stop, 0},
      {27, KeyAction::quit, 0},   {255, KeyAction::run, 1},
  };
  // Each row starts from the toggle the row before left: Escape comes once at 1 and once at 0, and
  // keeps it both times.
  for (const auto& press : presses) {
    EXPECT_EQ(press_key(toggle, press.key), press.action)
        << "key " << int{press.key};
    EXPECT_EQ(toggle, press.toggle_after) << "key " << int{press.key};
  }
  int odd = 5;  // anything but 0 counts as 1
  // A plain 1 - toggle would give -4 here instead of 0.
  EXPECT_EQ(press_key(odd, 'x'), KeyAction::stop);
  EXPECT_EQ(odd, 0);
}

}  // namespace
