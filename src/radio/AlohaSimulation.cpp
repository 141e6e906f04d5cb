// The slotted-ALOHA simulation over every station, and the message files it reads.
#include "radio/AlohaSimulation.h"

#include "messages/MessageRecord.h"
#include "messages/SpeedClassColour.h"
#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// The end record of "sorts" carries this time; no slot ever reaches it.
constexpr float sortsEndTime = 9999;
constexpr float receivedRadius = 0.3f;

}  // namespace

SortedMessages loadSortedMessages(const std::string& workDir) {
  DataReader file(dataFilePath(workDir, "sorts"));
  SortedMessages sorted;
  sorted.slotLength = file.readNumber();
  // Written as a negated comparison so that a value that is not a number is refused too. The slot
  // length is a divisor later on.
  if (!(sorted.slotLength > 0)) {
    throw FatalError(file.path(), "line 1: the slot length must be above 0");
  }
  for (;;) {
    const MessageRecord record = readMessageRecord(file);
    // The end record is the only normal way out of the loop and is tested before the push, so it
    // never becomes a message.
    if (record.time >= sortsEndTime) break;
    sorted.messages.push_back({record.time, record.x, record.y, speedClassColour(record.speed)});
  }
  return sorted;
}

float readMessageCount(const std::string& workDir) {
  DataReader file(dataFilePath(workDir, "number.mes"));
  // The first value is read only to reach the second.
  file.readNumber();
  return file.readNumber();
}

AlohaSimulationResult simulateAloha(const SortedMessages& sorted, float messageCount,
                                    const BaseStationTable& table, float stationConstant,
                                    const RadioParams& params, const MapProjection& projection,
                                    RandomSource& random) {
  AlohaSimulationResult result;
  for (int j = 1; j <= table.count(); ++j) {
    const BaseStation& station = table[j];
    // The negated comparison also skips a radius that is not a number. A skipped station makes no
    // random draws.
    if (station.isHole() || !(station.r10Km > 0)) continue;
    SimulatedStation simulated;
    simulated.number = j;
    simulated.messagesTransmitted = messageCount;
    // The slots in one hour: a slot length of 0.5 minutes gives 120.
    simulated.totalTimeSlots = 60 / sorted.slotLength;
    simulated.area10Km2 = areaPi * station.r10Km * station.r10Km;
    simulated.area90Km2 = areaPi * station.r90Km * station.r90Km;
    simulated.xKm = projection.kmX(station.x);
    simulated.shownYKm = -projection.kmY(station.y);
    // The position is passed in map units, as the message positions are; the km values above are
    // for display.
    const SlotStation listener{station.x, station.y, stationConstant};
    simulated.run =
        simulateStationSlots(sorted.messages, sorted.slotLength, listener, params, random);
    simulated.successes = simulated.run.successes;
    simulated.failures = simulated.run.failures;
    simulated.notReceived = simulated.run.failures + 1;
    for (const SlotOutcome& slot : simulated.run.slots) {
      if (!slot.isReceived) continue;
      const SlotMessage& wanted = sorted.messages[static_cast<std::size_t>(slot.wantedMessage)];
      // A message received at two stations is added twice, once for each.
      result.received.push_back({wanted.x, wanted.y, receivedRadius, wanted.colour});
    }
    // The station is moved away with its slots, so the loop that reads them has to come first.
    result.stations.push_back(std::move(simulated));
  }
  return result;
}

}  // namespace qelt
