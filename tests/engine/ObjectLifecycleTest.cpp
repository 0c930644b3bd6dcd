#include <gtest/gtest.h>
#include "engine/Application.h"
TEST(Smoke, Builds) { engine::Application app; app.StepFrame(); }
