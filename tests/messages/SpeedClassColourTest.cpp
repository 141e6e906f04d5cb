// The speed classes of the messages and their colours.
#include <gtest/gtest.h>

#include <cmath>

#include "messages/SpeedClassColour.h"

namespace qelt {
namespace {

// Pins the steps from speed in km/h to colour by trying each limit and a value just above it: 10
// is still blue and 10.01 red, while 30.5 to 50 is one yellow class. Negative speeds fall in the
// lowest class and infinity in the highest.
TEST(SpeedClassColour, EachLimitBelongsToTheClassBelowIt) {
  const struct {
    float speed;
    std::uint8_t colour;
  } cases[] = {
      {-5, colour::blue},           {0, colour::blue},          {10, colour::blue},
      {10.01f, colour::red},        {20, colour::red},          {20.5f, colour::lightRed},
      {30, colour::lightRed},       {30.5f, colour::yellow},    {40, colour::yellow},
      {45, colour::yellow},         {50, colour::yellow},       {50.5f, colour::lightGreen},
      {90, colour::lightGreen},     {90.5f, colour::lightCyan}, {100, colour::lightCyan},
      {100.01f, colour::lightBlue}, {1e9f, colour::lightBlue},  {INFINITY, colour::lightBlue},
  };
  for (const auto& c : cases) EXPECT_EQ(speedClassColour(c.speed), c.colour) << c.speed << " km/h";
}

}  // namespace
}  // namespace qelt
