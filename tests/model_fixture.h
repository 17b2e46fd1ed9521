// A fresh start-up state for every test of the model and the menus.
#pragma once

#include <gtest/gtest.h>

#include "menus/menu_logic.h"
#include "model/ball_model.h"

class ModelFixture : public ::testing::Test {
 protected:
  Animation animation;
  ModelState& model = animation.model;
  void steps(int count) {
    for (int i = 0; i < count; ++i) advance_ball(model);
  }
};
