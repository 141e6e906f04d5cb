// The delay function and the speed floor, in single precision as the costs are held.
#include "traffic/DelayFunction.h"

#include <cassert>
#include <cmath>

namespace qelt {

float delayTime(float tMin, float flow, std::int16_t capacity, const DelayParameters& delay) {
  if (capacity == 0) return kMaxLinkTime;
  const float ratio = flow / static_cast<float>(capacity);
  const float time = tMin * (1.0f + delay.a * std::pow(ratio, delay.b));
  // An overflow to infinity (or 0 x infinity) is held at the cap as well.
  return time <= kMaxLinkTime ? time : kMaxLinkTime;
}

void updateLinkCosts(std::span<const float> tMin, std::span<const float> flow,
                     std::span<const std::int16_t> capacity, const DelayParameters& delay,
                     std::span<float> t) {
  assert(flow.size() >= tMin.size() && capacity.size() >= tMin.size() && t.size() >= tMin.size());
  for (std::size_t i = 1; i < tMin.size(); ++i)
    t[i] = delayTime(tMin[i], flow[i], capacity[i], delay);
}

float speedFloorTime(float t, float lengthKm) {
  if (t == 0) return t;
  const float speedKmh = lengthKm / t * 60.0f;
  return speedKmh < 10.0f ? lengthKm * 60.0f / 10.0f : t;
}

void applySpeedFloor(std::span<const float> lengthKm, std::span<float> t) {
  assert(t.size() >= lengthKm.size());
  for (std::size_t i = 1; i < lengthKm.size(); ++i) t[i] = speedFloorTime(t[i], lengthKm[i]);
}

}  // namespace qelt
