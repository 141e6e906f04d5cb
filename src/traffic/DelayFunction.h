// The power-law delay function of the assignment, the link-cost update and the speed floor of
// the final travel times.
#pragma once

#include <cstdint>
#include <span>

namespace qelt {

// The highest link cost in minutes: loaded costs above it, and every cost of a link without
// capacity, are held at it.
inline constexpr float kMaxLinkTime = 32000.0f;

// The two parameters of Tflow = Tmin * (1 + A * (Flow / Cap) ^ B); the defaults are those an
// entry of 0 gives.
struct DelayParameters {
  float a = 1.0f;  // 0.15 to 4
  float b = 4.0f;  // 2 to 6
};

// The loaded cost in minutes of a link with the unloaded cost tMin, the flow and the capacity, in
// single precision: kMaxLinkTime for a capacity of 0 and for any result above it.
float delayTime(float tMin, float flow, std::int16_t capacity, const DelayParameters& delay);

// t[i] = delayTime(tMin[i], flow[i], capacity[i]) for i = 1..L (per-link arrays of L + 1
// entries; t[0] stays as it is).
void updateLinkCosts(std::span<const float> tMin, std::span<const float> flow,
                     std::span<const std::int16_t> capacity, const DelayParameters& delay,
                     std::span<float> t);

// The final travel time of a link: raised to the time at 10 km/h where the speed
// lengthKm / t x 60 is below 10 km/h. A time of exactly 0 has no speed and stays 0.
float speedFloorTime(float t, float lengthKm);

// speedFloorTime applied to every link i = 1..L in place.
void applySpeedFloor(std::span<const float> lengthKm, std::span<float> t);

}  // namespace qelt
