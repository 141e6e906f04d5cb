#include "commands/study/StudyParameters.h"

namespace qelt::study {

std::string_view analysisName(Analysis analysis) {
  switch (analysis) {
    case Analysis::aloha:
      return "aloha";
    case Analysis::alohaSim:
      return "aloha-sim";
    case Analysis::polling:
      return "polling";
  }
  return "";
}

std::optional<Analysis> analysisNamed(std::string_view name) {
  for (Analysis analysis : allAnalyses) {
    if (analysisName(analysis) == name) return analysis;
  }
  return std::nullopt;
}

const std::array<StudyKeyInfo, studyKeyCount>& studyKeys() {
  static const std::array<StudyKeyInfo, studyKeyCount> keys = {{
      {StudyKey::sectionKm, "", "section_km", 0.5f, "km"},
      {StudyKey::delayA, "assignment", "delay_a", 1.0f, ""},
      {StudyKey::delayB, "assignment", "delay_b", 4.0f, ""},
      {StudyKey::randomCostA, "assignment", "random_cost_a", 0.5f, ""},
      {StudyKey::vehicleHeightM, "radio", "vehicle_height_m", 2.0f, "m"},
      {StudyKey::vehicleGain, "radio", "vehicle_gain", 1.0f, ""},
      {StudyKey::transmitPowerW, "radio", "transmit_power_w", 1.0f, "W"},
      {StudyKey::frequencyMHz, "radio", "frequency_mhz", 800.0f, "MHz"},
      {StudyKey::threshold, "radio", "threshold", 4.0f, ""},
      {StudyKey::noiseFactor, "radio", "noise_factor", 1.0f, ""},
      {StudyKey::bitRate, "radio", "bit_rate", 48000.0f, "bit/s"},
      {StudyKey::penetrationPercent, "transmission", "penetration_percent", 5.0f, "%"},
      {StudyKey::intervalS, "transmission", "interval_s", 60.0f, "s"},
      {StudyKey::slotsPerS, "transmission", "slots_per_s", 18.0f, "1/s"},
      {StudyKey::simulationPenetrationPercent, "simulation", "penetration_percent", 0.1f, "%"},
      {StudyKey::simulationIntervalS, "simulation", "interval_s", 90.0f, "s"},
      {StudyKey::messageLength, "simulation", "message_length", 0.2f, "s"},
  }};
  return keys;
}

const StudyKeyInfo& infoOf(StudyKey key) {
  return studyKeys()[static_cast<std::size_t>(key)];
}

std::string qualifiedName(StudyKey key) {
  const StudyKeyInfo& info = infoOf(key);
  if (info.table.empty()) return std::string(info.name);
  return std::string(info.table) + "." + std::string(info.name);
}

bool usesKey(Analysis analysis, StudyKey key) {
  const std::string_view table = infoOf(key).table;
  if (table == "assignment" || table == "radio") return true;
  if (analysis == Analysis::alohaSim) return table == "simulation";
  return key == StudyKey::sectionKm || table == "transmission";
}

RadioProgram radioProgramOf(Analysis analysis) {
  switch (analysis) {
    case Analysis::aloha:
      return RadioProgram::thranal;
    case Analysis::alohaSim:
      return RadioProgram::thrsim;
    case Analysis::polling:
      return RadioProgram::pollthr;
  }
  return RadioProgram::thranal;
}

}  // namespace qelt::study
