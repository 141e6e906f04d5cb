#include "commands/study/StudyLimits.h"

#include <cmath>

#include "radio/RadioParams.h"
#include "radio/ThroughputRun.h"

namespace qelt::study {

namespace {

std::optional<std::string> outside(float value, float low, float high, const char* range) {
  if (value >= low && value <= high) return std::nullopt;
  return std::string("the dialog takes ") + range;
}

std::optional<std::string> propagation(PropagationEntry entry, float value) {
  if (auto refusal = propagationRefusal(entry, value)) return "the value " + *refusal;
  return std::nullopt;
}

}  // namespace

float enteredValue(StudyKey key, float entry) {
  if (key == StudyKey::simulationPenetrationPercent) {
    return entry > 0 ? entry : infoOf(key).defaultValue;
  }
  return entry == 0 ? infoOf(key).defaultValue : entry;
}

std::optional<std::string> valueRefusal(StudyKey key, float value) {
  switch (key) {
    case StudyKey::sectionKm: {
      // netsel reads the length in whole metres.
      if (value < 0) return "a section length cannot be negative";
      const double metres = static_cast<double>(value) * 1000.0;
      if (std::fabs(metres - std::round(metres)) > 1e-3)
        return "netsel takes the section length in whole metres";
      return std::nullopt;
    }
    case StudyKey::delayA:
      return outside(value, 0.15f, 4.0f, "0.15 <= A <= 4");
    case StudyKey::delayB:
      return outside(value, 2.0f, 6.0f, "2 <= B <= 6");
    case StudyKey::randomCostA:
      return outside(value, 0.00001f, 0.8f, "0.00001 <= A <= 0.8");
    case StudyKey::vehicleHeightM:
      return propagation(PropagationEntry::vehicleHeightM, value);
    case StudyKey::vehicleGain:
      return propagation(PropagationEntry::vehicleGain, value);
    case StudyKey::transmitPowerW:
      return propagation(PropagationEntry::transmitPowerW, value);
    case StudyKey::frequencyMHz:
      return propagation(PropagationEntry::frequencyMHz, value);
    case StudyKey::threshold:
      return propagation(PropagationEntry::threshold, value);
    case StudyKey::noiseFactor:
      return propagation(PropagationEntry::noiseFactor, value);
    case StudyKey::bitRate:
      return propagation(PropagationEntry::bitRate, value);
    case StudyKey::penetrationPercent:
      return transmissionEntryRefusal(TransmissionEntry::penetrationPercent, value);
    case StudyKey::intervalS:
      return transmissionEntryRefusal(TransmissionEntry::interval, value);
    case StudyKey::slotsPerS:
      return transmissionEntryRefusal(TransmissionEntry::slotsPerSecond, value);
    case StudyKey::simulationPenetrationPercent:
      return std::nullopt;
    case StudyKey::simulationIntervalS:
      if (value > 0) return std::nullopt;
      return "the interval must be more than 0 seconds";
    case StudyKey::messageLength:
      if (value > 0) return std::nullopt;
      return "the length must be more than 0";
  }
  return std::nullopt;
}

}  // namespace qelt::study
