// The parameters of a study: its analyses and the numeric keys of the study file, each with the
// dialog it stands for, its default and the analyses that use it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radio/RadioParams.h"

namespace qelt::study {

// The three throughput analyses: thranal, thrsim and pollthr.
enum class Analysis { aloha, alohaSim, polling };

inline constexpr std::array<Analysis, 3> allAnalyses = {Analysis::aloha, Analysis::alohaSim,
                                                        Analysis::polling};

// "aloha", "aloha-sim", "polling".
std::string_view analysisName(Analysis analysis);
std::optional<Analysis> analysisNamed(std::string_view name);

// Every numeric key of a study file, in the order of the canonical scenario file and of the
// columns of study.csv.
enum class StudyKey {
  sectionKm,
  delayA,
  delayB,
  randomCostA,
  vehicleHeightM,
  vehicleGain,
  transmitPowerW,
  frequencyMHz,
  threshold,
  noiseFactor,
  bitRate,
  penetrationPercent,
  intervalS,
  slotsPerS,
  simulationPenetrationPercent,
  simulationIntervalS,
  messageLength,
};

inline constexpr int studyKeyCount = 17;

// Where a key stands in the study file and what it is when left out (an entry of 0 in its dialog
// gives the same, except for the section length and the transmission, whose dialogs keep a
// stored value: there the study's own default stands in for it).
struct StudyKeyInfo {
  StudyKey key;
  std::string_view table;  // "" for the top level
  std::string_view name;
  float defaultValue;
  std::string_view unit;  // of the study.csv column, "" for a plain number
};

const std::array<StudyKeyInfo, studyKeyCount>& studyKeys();
const StudyKeyInfo& infoOf(StudyKey key);
// "radio.frequency_mhz", or "section_km" at the top level.
std::string qualifiedName(StudyKey key);

// Whether an analysis depends on a key: every analysis on the assignment and the radio; aloha and
// polling on the section length and the transmission; aloha-sim on the simulation (its messages
// run on the unsectioned network).
bool usesKey(Analysis analysis, StudyKey key);

// The program whose calculation an analysis runs: thranal, thrsim or pollthr.
RadioProgram radioProgramOf(Analysis analysis);

// One scenario's values: every key its analysis uses, the others empty.
using ScenarioValues = std::array<std::optional<float>, studyKeyCount>;

}  // namespace qelt::study
