// A fresh start-up state for every test of the model and the menus.
#pragma once

#include <gtest/gtest.h>

#include "menus/menu_logic.h"
#include "model/ball_model.h"

class ModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    start_model();
    start_menus();
  }
  static void steps(int count) {
    for (int i = 0; i < count; ++i) advance_ball();
  }
};
