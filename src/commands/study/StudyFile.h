// A study file: TOML naming a home, a network, the parameter values (each a number or a list of
// numbers) and the station layouts, checked as the dialogs would check each value.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/study/StudyParameters.h"

namespace qelt::study {

// A bad study file: what() is the one line that names the file, the line and the key.
class StudyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One base station of a layout, with the entries of the placement dialog in use (height in
// metres as typed, 0 already replaced by the defaults).
struct StudyStation {
  float x = 0;  // map units
  float y = 0;
  float heightM = 100;
  float gain = 1;
  float channel = 1;  // pollthr only
};

struct StudyLayout {
  std::string name;
  std::vector<StudyStation> stations;  // in placement order, at least one
};

// The files of a known network's working directory that the study starts from, as netsel and
// the programs after it do.
inline constexpr std::array<const char*, 6> networkFileNames = {
    "knopen", "schakels", "stuur.var", "ODmatrix", "number.mes", "transmit"};

// Where the network comes from: a working directory of the home, or an import candidate.
struct NetworkSource {
  std::string name;  // without padding blanks
  bool isImport = false;
  std::filesystem::path workDir;    // known network: home + name
  std::filesystem::path importDir;  // import candidate: the import directory of "instel"
};

struct StudyFile {
  std::filesystem::path path;  // as given
  std::filesystem::path home;  // absolute
  NetworkSource network;
  std::vector<Analysis> analyses;  // in the order of allAnalyses, each once
  // Per key its distinct values in use (0 replaced by the default), in the order listed.
  std::array<std::vector<float>, studyKeyCount> values;
  std::vector<StudyLayout> layouts;
};

// Reads and checks a study file; a StudyFileError for the first fault found. The home must be one
// made by qelt init ("instel", "variant"), the network one of its "variant" or its "filebib".
StudyFile readStudyFile(const std::filesystem::path& path);

// The nearest of `candidates` to `word` by edit distance, or "" when none is near.
std::string nearestName(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace qelt::study
