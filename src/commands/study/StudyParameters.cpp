/*
 * Holds the fixed facts about analyses and numeric keys that the rest of the study looks up:
 * names, tables, defaults, units, and which analysis depends on which key. One table, built on
 * first use and never changed, feeds infoOf, and through it qualifiedName and usesKey. The enum
 * value of a key is its index in that table, so the two must keep the same order.
 */
#include "commands/study/StudyParameters.h"

#include "messages/MessageSimulation.h"
#include "traffic/AssignmentParameterChecks.h"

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

// Searches by the names analysisName gives, so the two directions cannot drift apart. The match is
// exact and case-sensitive; an unknown or empty name gives nothing.
std::optional<Analysis> analysisNamed(std::string_view name) {
  for (Analysis analysis : allAnalyses) {
    if (analysisName(analysis) == name) return analysis;
  }
  return std::nullopt;
}

const std::array<StudyKeyInfo, studyKeyCount>& studyKeys() {
  // The dialogs' own defaults; the section length and the transmission, whose dialogs keep a
  // stored value, have the study's.
  constexpr PropagationEntries radio = defaultPropagationEntries;
  // infoOf indexes these rows by enum value without comparing the key field, so a row out of place
  // would silently give another key's name and default. A new key needs its enumerator, its row at
  // the same position and a higher studyKeyCount.
  static const std::array<StudyKeyInfo, studyKeyCount> keys = {{
      {StudyKey::sectionKm, "", "section_km", 0.5f, "km"},
      {StudyKey::delayA, "assignment", "delay_a", defaultDelayA, ""},
      {StudyKey::delayB, "assignment", "delay_b", defaultDelayB, ""},
      {StudyKey::randomCostA, "assignment", "random_cost_a", defaultRandomCostA, ""},
      {StudyKey::vehicleHeightM, "radio", "vehicle_height_m", radio.vehicleHeightM, "m"},
      {StudyKey::vehicleGain, "radio", "vehicle_gain", radio.vehicleGain, ""},
      {StudyKey::transmitPowerW, "radio", "transmit_power_w", radio.transmitPowerW, "W"},
      {StudyKey::frequencyMHz, "radio", "frequency_mhz", radio.frequencyMHz, "MHz"},
      {StudyKey::threshold, "radio", "threshold", radio.threshold, ""},
      {StudyKey::noiseFactor, "radio", "noise_factor", radio.noiseFactor, ""},
      {StudyKey::bitRate, "radio", "bit_rate", radio.bitRate, "bit/s"},
      {StudyKey::penetrationPercent, "transmission", "penetration_percent", 5.0f, "%"},
      {StudyKey::intervalS, "transmission", "interval_s", 60.0f, "s"},
      {StudyKey::slotsPerS, "transmission", "slots_per_s", 18.0f, "1/s"},
      {StudyKey::simulationPenetrationPercent, "simulation", "penetration_percent",
       defaultProbePercentage, "%"},
      {StudyKey::simulationIntervalS, "simulation", "interval_s", defaultMessageIntervalSeconds,
       "s"},
      {StudyKey::messageLength, "simulation", "message_length", defaultMessageLength, "s"},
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

// Decides by table name, so a new key in an existing table is covered without a change here.
// section_km has an empty table name and is therefore named explicitly; for aloha-sim it fails the
// comparison with "simulation" and counts as unused.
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
