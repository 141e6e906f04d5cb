// The slotted-ALOHA simulation of thrsim without a screen: the sorted messages replayed slot by
// slot at every base station in turn, with the random draws in the program's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radio/BaseStations.h"
#include "radio/RadioParams.h"
#include "radio/StationSlots.h"
#include "shell/RandomSource.h"

namespace qelt {

// What "sorts" holds: the slot length in minutes and the messages in time order, up to the end
// record (time 9999), which is not kept.
struct SortedMessages {
  float slotLength = 0;
  std::vector<SlotMessage> messages;
};

// "sorts" of `workDir`. A slot length of 0 or below, or a file without its end record, is a
// FatalError naming it.
SortedMessages loadSortedMessages(const std::string& workDir);

// The second value of "number.mes" of `workDir`: how many messages the simulation wrote.
float readMessageCount(const std::string& workDir);

// A message received by a station, as the last picture draws it: position in map units, the
// circle's radius (0.3 map units) and its speed-class colour.
struct ReceivedMessage {
  float x = 0;
  float y = 0;
  float radius = 0;
  std::uint8_t colour = 0;
};

// The figures thrsim shows in the view of one station, and its slots.
struct SimulatedStation {
  int number = 0;                 // in the table
  float messagesTransmitted = 0;  // n of "number.mes"
  float totalTimeSlots = 0;       // 60 / h
  int successes = 0;              // "Successful slots"
  int failures = 0;               // "Unsuccessful slots"
  int notReceived = 0;            // "Messages not received": failures + 1
  float area10Km2 = 0;            // pi R10^2
  float area90Km2 = 0;            // pi R90^2
  float xKm = 0;                  // the position as shown: X and -Y
  float shownYKm = 0;
  StationSlotsRun run;
};

// Every station run and, over all of them in the order of the run, the received messages.
struct AlohaSimulationResult {
  std::vector<SimulatedStation> stations;
  std::vector<ReceivedMessage> received;
};

// Runs simulateStationSlots for each station of `table` in table order, skipping holes and
// stations without a coverage radius (no view can be formed for them), all with the station
// constant K (metre heights) of the station placed last, drawing from `random` in that order.
// `messageCount` is the count of "number.mes", shown as the messages transmitted. There is no
// limit on the number of messages.
AlohaSimulationResult simulateAloha(const SortedMessages& sorted, float messageCount,
                                    const BaseStationTable& table, float stationConstant,
                                    const RadioParams& params, const MapProjection& projection,
                                    RandomSource& random);

}  // namespace qelt
