#include "commands/study/StudyLimits.h"

#include <cmath>

namespace qelt::study {

namespace {

std::optional<std::string> outside(float value, float low, float high, const char* range) {
  if (value >= low && value <= high) return std::nullopt;
  return std::string("the dialog takes ") + range;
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
    case StudyKey::frequencyMHz:
    case StudyKey::noiseFactor:
    case StudyKey::bitRate:
      if (value > 0) return std::nullopt;
      return "the value must be above 0";
    case StudyKey::threshold:
      if (value >= 0) return std::nullopt;
      return "the threshold cannot be negative";
    case StudyKey::vehicleGain:
    case StudyKey::transmitPowerW:
      return std::nullopt;
    case StudyKey::penetrationPercent:
    case StudyKey::intervalS:
    case StudyKey::slotsPerS:
      // The throughput run divides by the interval and the slot rate.
      if (value > 0) return std::nullopt;
      return "the value must be above 0";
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

float enteredStationHeightM(float entry) {
  return entry == 0 ? 100.0f : entry;
}
float enteredStationGain(float entry) {
  return entry == 0 ? 1.0f : entry;
}

std::optional<std::string> stationHeightRefusal(float heightM) {
  if (heightM > 0) return std::nullopt;
  return "the height must be above 0";
}

std::optional<std::string> stationChannelRefusal(float channel) {
  if (channel >= 1 && channel <= 7) return std::nullopt;
  return "the channel must be in the range 1 - 7";
}

bool isOnMapWindow(RadioProgram program, float x, float y) {
  const float low = program == RadioProgram::thrsim ? 0.0f : 1.0f;
  return x >= low && x <= 640 && y >= low && y <= 320;
}

}  // namespace qelt::study
