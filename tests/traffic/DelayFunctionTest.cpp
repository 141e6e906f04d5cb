// The delay function, the link-cost update and the speed floor of the final times.
#include <gtest/gtest.h>

#include <vector>

#include "traffic/DelayFunction.h"

namespace qelt {
namespace {

// Runs tables of worked cases through the delay function and the speed floor, then checks that the
// forms working on whole vectors apply the same arithmetic to each link. Links are numbered from
// 1, so the vectors carry an entry 0 that belongs to no link. A failing table case prints its own
// description, which also holds the working behind the expected number.
struct DelayCase {
  const char* what;
  float tMin, flow;
  std::int16_t capacity;
  DelayParameters delay;
  float expected;
};

TEST(DelayTime, PowerLawOfTheFlowOverTheCapacityHeldAt32000) {
  // Capacity 0 gives the 32000 limit even with no flow, so 0 / 0 never shows. The overflow case
  // reaches 1e7 to the power 6, or 1e42, beyond the float range, and must still come out as 32000.
  const DelayCase cases[] = {
      {"at capacity", 2, 1000, 1000, {1, 4}, 4},
      {"twice the capacity: 2 x (1 + 16)", 2, 2000, 1000, {1, 4}, 34},
      {"unloaded", 2, 0, 1000, {1, 4}, 2},
      {"no capacity", 2, 0, 0, {1, 4}, 32000},
      {"no capacity, loaded", 0.5f, 5000, 0, {1, 4}, 32000},
      {"far above capacity", 2, 100000, 1000, {1, 4}, 32000},
      {"A and B", 3, 500, 1000, {0.15f, 2}, 3 * (1 + 0.15f * 0.25f)},
      {"overflow to infinity", 1, 1e7f, 1, {4, 6}, 32000},
  };
  for (const DelayCase& c : cases)
    EXPECT_FLOAT_EQ(delayTime(c.tMin, c.flow, c.capacity, c.delay), c.expected) << c.what;
}

TEST(UpdateLinkCosts, SetsEveryLinkFromItsFlowAndLeavesEntryZero) {
  const std::vector<float> tMin = {0, 2, 2, 1};
  const std::vector<float> flow = {0, 1000, 2000, 7};
  const std::vector<std::int16_t> capacity = {0, 1000, 1000, 0};
  // The -1 is a marker that no delay time could produce, so it shows whether entry 0 was written.
  std::vector<float> t = {-1, 0, 0, 0};
  updateLinkCosts(tMin, flow, capacity, DelayParameters{}, t);
  EXPECT_EQ(t, (std::vector<float>{-1, 4, 34, 32000}));
}

struct FloorCase {
  const char* what;
  float t, lengthKm, expected;
};

TEST(SpeedFloor, RaisesTimesBelowTenKilometresAnHour) {
  // Ten km/h is 6 minutes per kilometre, so the result is the smaller of t and 6 x lengthKm.
  const FloorCase cases[] = {
      {"1 km in 7.5 min (8 km/h) becomes 6 min", 7.5f, 1, 6},
      {"2 km in 10 min (12 km/h) stays", 10, 2, 10},
      {"exactly 10 km/h stays", 6, 1, 6},
      {"capacity 0 (32000 min) on 1 km: 6 min", 32000, 1, 6},
      {"a time of 0 stays 0", 0, 1, 0},
      {"no length: 0 km/h, 0 min at 10 km/h", 4, 0, 0},
  };
  for (const FloorCase& c : cases)
    EXPECT_FLOAT_EQ(speedFloorTime(c.t, c.lengthKm), c.expected) << c.what;

  std::vector<float> t = {0, 7.5f, 10};
  applySpeedFloor(std::vector<float>{0, 1, 2}, t);
  EXPECT_EQ(t, (std::vector<float>{0, 6, 10}));
}

}  // namespace
}  // namespace qelt
