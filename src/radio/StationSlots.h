// The slot-by-slot decisions of the slotted-ALOHA simulation for one base station: which message
// of a slot the station listens to, how likely it survives the others and the noise, and whether
// it is received.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "radio/RadioParams.h"
#include "shell/RandomSource.h"

namespace qelt {

// One transmitted message as the slots see it: time in minutes, position in map units, and the
// colour of its speed class.
struct SlotMessage {
  float time = 0;
  float x = 0;
  float y = 0;
  std::uint8_t colour = 0;
};

// The listening station: its map position and the station constant K (metre heights) that
// every station of the run shares.
struct SlotStation {
  float x = 0;
  float y = 0;
  float stationConstant = 0;
};

// The message a station listens to in one slot and the probability that it is received.
struct SlotChance {
  int wanted = 0;      // index in the batch
  float survival = 1;  // P: capture against every other message, times the noise term
};

// The wanted message is the one nearest to the station by squared map distance d (the first of
// equal ones); each other message i multiplies P by W1 / (W1 + z * Wi) with W = K / d^2, and the
// noise by exp(-z * N / W1). The map distance is used as is against K's metre heights.
// A wanted message right at the station survives every interferer that is not there too
// (and one that is, with 1 / (1 + z), as at equal distances). `batch` must not be empty.
SlotChance decideSlotChance(std::span<const SlotMessage> batch, const SlotStation& station,
                            const RadioParams& params);

// One slot that carried at least one message.
struct SlotOutcome {
  int firstMessage = 0;   // the slot's messages: firstMessage .. firstMessage + messageCount - 1
  int messageCount = 0;   //   of the message list (0-based)
  int wantedMessage = 0;  // index in the message list of the message listened to
  float survival = 0;
  bool isReceived = false;
};

// The slots of one station's run.
struct StationSlotsRun {
  int slotCount = 0;  // slots run, empty ones included
  int successes = 0;
  int failures = 0;
  std::vector<SlotOutcome> slots;  // the slots with a transmission, in time order
};

// Plays `messages` (sorted by time) on slots of `slotLength` minutes: the slot end t starts at
// slotLength and grows by it in single precision while t <= 60; a slot takes the messages not
// yet taken whose time is below t. Each slot with a message draws one number u of `random` and
// receives its wanted message when u < P. A slot length that no longer advances t ends the run.
StationSlotsRun simulateStationSlots(std::span<const SlotMessage> messages, float slotLength,
                                     const SlotStation& station, const RadioParams& params,
                                     RandomSource& random);

}  // namespace qelt
