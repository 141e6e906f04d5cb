// The slot decisions of the slotted-ALOHA simulation.
#include "radio/StationSlots.h"

#include <cassert>
#include <cmath>

namespace qelt {

namespace {

// Plays the slots of one station: simulateStationSlots cuts the messages into consecutive batches,
// decideSlotChance finds the nearest message of a batch and its chance, and a random draw settles
// reception. A single index moves forward through the messages, so they must be sorted by time.
// Distances stay squared, as the fourth-power law needs no root.
float squaredDistance(const SlotMessage& message, const SlotStation& station) {
  const float dx = station.x - message.x;
  const float dy = station.y - message.y;
  return dx * dx + dy * dy;
}

}  // namespace

SlotChance decideSlotChance(std::span<const SlotMessage> batch, const SlotStation& station,
                            const RadioParams& params) {
  assert(!batch.empty());
  SlotChance chance;
  float nearest = squaredDistance(batch[0], station);
  for (std::size_t i = 1; i < batch.size(); ++i) {
    const float d = squaredDistance(batch[i], station);
    // The strict comparison keeps the first of equally near messages, and wanted already stands at
    // 0 for the first one.
    if (d < nearest) {
      nearest = d;
      chance.wanted = static_cast<int>(i);
    }
  }

  const float z = params.threshold;
  if (nearest == 0) {
    // The powers are infinite here; the limit of the capture ratio is what remains.
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (static_cast<int>(i) != chance.wanted && squaredDistance(batch[i], station) == 0) {
        chance.survival *= 1 / (1 + z);
      }
    }
    return chance;
  }

  const float k = station.stationConstant;
  const float wantedPower = k / (nearest * nearest);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (static_cast<int>(i) == chance.wanted) continue;
    const float d = squaredDistance(batch[i], station);
    const float power = k / (d * d);
    // K cancels in this ratio. With z = 4 and squared distances 1 and 2, the interferer has a
    // quarter of the power and the factor is 1 / (1 + 4 / 4) = 0.5.
    chance.survival = chance.survival * wantedPower / (wantedPower + z * power);
  }
  chance.survival = chance.survival * std::exp(-z * params.noisePower / wantedPower);
  return chance;
}

StationSlotsRun simulateStationSlots(std::span<const SlotMessage> messages, float slotLength,
                                     const SlotStation& station, const RadioParams& params,
                                     RandomSource& random) {
  StationSlotsRun run;
  const int messageCount = static_cast<int>(messages.size());
  int next = 0;  // the first message not yet in a slot
  // Only whole slots ending by 60 are run: a length of 0.5 gives 120 slots, and messages at or
  // after the last slot end are left out.
  for (float t = slotLength; t <= 60;) {
    ++run.slotCount;
    const int first = next;
    while (next < messageCount && messages[static_cast<std::size_t>(next)].time < t) ++next;
    if (next > first) {
      const SlotChance chance = decideSlotChance(
          messages.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(next - first)),
          station, params);
      SlotOutcome outcome;
      outcome.firstMessage = first;
      outcome.messageCount = next - first;
      outcome.wantedMessage = first + chance.wanted;
      outcome.survival = chance.survival;
      outcome.isReceived = random.next() < chance.survival;
      if (outcome.isReceived) {
        ++run.successes;
      } else {
        ++run.failures;
      }
      run.slots.push_back(outcome);
    }
    const float nextEnd = t + slotLength;
    if (!(nextEnd > t)) break;  // a slot length of 0, below 0, or too small to move t on
    t = nextEnd;
  }
  return run;
}

}  // namespace qelt
