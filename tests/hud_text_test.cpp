// The HUD's eight lines as text: every line with every factor that the
// menus can leave, two-digit and three-digit percentages alike, each line
// 38 characters with its percent sign in the same column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/frame.h"
#include "draw/hud_lines.h"
#include "model/ball_model.h"

namespace {

// Seven-character labels, right-aligned so that the equals signs line up.
const char* const labels[param_count] = {"    vxo", "    vyo", "vthetao",
                                         "   Y(E)", " radius", "   mass",
                                         "     nu", "gtavity"};

struct Factor {
  float ratio;
  const char* shown;  // the number field, three characters
};

// 0.95 and 1.05 are not exact in float: their percentages lie just below
// 95 and 105 and still print as whole numbers.
const Factor factors[] = {{1.0f, "100"},  {0.5f, " 50"},  {0.75f, " 75"},
                          {0.95f, " 95"}, {1.05f, "105"}, {1.25f, "125"},
                          {2.0f, "200"},  {3.0f, "300"}};

std::string expected_line(int i, const char* shown) {
  return std::string(labels[i]) + " = " + shown + "% of quindarvex condition";
}

constexpr std::size_t percent_column = 13;

TEST(HudText, EveryLineWithEveryFactor) {
  for (int i = 0; i < param_count; ++i) {
    for (const Factor& f : factors) {
      char line[hud_line_size];
      format_hud_line(i, f.ratio, line);
      const std::string text = line;
      EXPECT_EQ(text, expected_line(i, f.shown)) << "line " << i;
      EXPECT_EQ(text.size(), 38u);
      EXPECT_EQ(text.find('%'), percent_column) << text;
    }
  }
}

// The frame's runs: one per parameter, in parameter order, 10 pixels apart
// in the fixed font; each shows its own parameter's factor.
TEST(HudText, RunsShowEachParametersOwnFactor) {
  // Each line a different factor, in one order and then in the other.
  for (const bool reversed : {false, true}) {
    const auto factor_of = [reversed](int i) {
      return factors[reversed ? param_count - 1 - i : i];
    };
    float ratios[param_count];
    for (int i = 0; i < param_count; ++i) ratios[i] = factor_of(i).ratio;
    const std::vector<TextRun> runs = hud_runs(ratios);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(param_count));
    for (int i = 0; i < param_count; ++i) {
      const std::size_t r = static_cast<std::size_t>(i);
      EXPECT_EQ(runs[r].x, 210);
      EXPECT_EQ(runs[r].y, 100 - 10 * i);
      EXPECT_EQ(runs[r].font_kind, fixed_8_by_13);
      EXPECT_EQ(runs[r].text, expected_line(i, factor_of(i).shown));
    }
  }
}

}  // namespace
