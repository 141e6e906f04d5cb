/*
 * Turns a number from a study into the value a calculation works with, and gives the reason when a
 * dialog would turn it down. Both steps dispatch on the key to the checks that the programs' own
 * libraries keep, so the limits are not copied here. An entry goes through enteredValue first and
 * its result through valueRefusal, because a 0 has to become the default before it is judged.
 */
#include "commands/study/StudyLimits.h"

#include <cmath>
#include <cstdint>

#include "messages/MessageSimulation.h"
#include "network/NetworkSelection.h"
#include "radio/RadioParams.h"
#include "radio/ThroughputRun.h"
#include "traffic/AssignmentParameterChecks.h"

namespace qelt::study {

float enteredValue(StudyKey key, float entry) {
  switch (key) {
    case StudyKey::delayA:
      return delayAFromEntry(entry);
    case StudyKey::delayB:
      return delayBFromEntry(entry);
    case StudyKey::randomCostA:
      return randomCostAFromEntry(entry);
    case StudyKey::simulationPenetrationPercent:
      return probePercentageFromEntry(entry);
    case StudyKey::simulationIntervalS:
      return messageIntervalFromEntry(entry);
    case StudyKey::messageLength:
      return messageLengthFromEntry(entry);
    default:
      // The remaining keys take their default from the key table: a section_km of 0 becomes 0.5.
      // Other numbers, negative ones included, pass unchanged and are left for valueRefusal to
      // judge.
      return entry == 0 ? infoOf(key).defaultValue : entry;
  }
}

namespace {

// The library's reason ("must be above 0") for a dialog's refusal.
std::optional<std::string> dialogRefusal(StudyKey key, float value) {
  switch (key) {
    case StudyKey::sectionKm:
      // The check takes whole metres, so 0.25 km goes in as 250. Rounding would hide a fraction of
      // a metre, which is why valueRefusal tests for one before it calls this function.
      return sectionLengthRefusal(static_cast<std::int32_t>(std::round(value * 1000.0)));
    case StudyKey::delayA:
      return delayARefusal(value);
    case StudyKey::delayB:
      return delayBRefusal(value);
    case StudyKey::randomCostA:
      return randomCostARefusal(value);
    case StudyKey::vehicleHeightM:
      return propagationRefusal(PropagationEntry::vehicleHeightM, value);
    case StudyKey::vehicleGain:
      return propagationRefusal(PropagationEntry::vehicleGain, value);
    case StudyKey::transmitPowerW:
      return propagationRefusal(PropagationEntry::transmitPowerW, value);
    case StudyKey::frequencyMHz:
      return propagationRefusal(PropagationEntry::frequencyMHz, value);
    case StudyKey::threshold:
      return propagationRefusal(PropagationEntry::threshold, value);
    case StudyKey::noiseFactor:
      return propagationRefusal(PropagationEntry::noiseFactor, value);
    case StudyKey::bitRate:
      return propagationRefusal(PropagationEntry::bitRate, value);
    case StudyKey::penetrationPercent:
      return transmissionEntryRefusal(TransmissionEntry::penetrationPercent, value);
    case StudyKey::intervalS:
      return transmissionEntryRefusal(TransmissionEntry::interval, value);
    case StudyKey::slotsPerS:
      return transmissionEntryRefusal(TransmissionEntry::slotsPerSecond, value);
    case StudyKey::simulationPenetrationPercent:
      return probePercentageRefusal(value);
    case StudyKey::simulationIntervalS:
      return messageIntervalRefusal(value);
    case StudyKey::messageLength:
      return messageLengthRefusal(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> valueRefusal(StudyKey key, float value) {
  if (key == StudyKey::sectionKm) {
    // netsel reads the length in whole metres.
    const double metres = static_cast<double>(value) * 1000.0;
    // The tolerance absorbs the error of a float: 0.1 km comes out near 100.0000015 m and passes,
    // while 0.0125 km gives 12.5 m and is refused.
    if (std::fabs(metres - std::round(metres)) > 1e-3)
      return "netsel takes the section length in whole metres";
  }
  if (auto refusal = dialogRefusal(key, value)) return "the value " + *refusal;
  return std::nullopt;
}

}  // namespace qelt::study
