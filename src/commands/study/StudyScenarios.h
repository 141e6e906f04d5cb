// The scenarios of a study: per analysis the cross product of the values of the keys it uses and
// of the layouts, each with its canonical parameters and its stable id.
#pragma once

#include <string>
#include <vector>

#include "commands/study/StudyFile.h"
#include "commands/study/StudyParameters.h"

namespace qelt::study {

struct Scenario {
  Analysis analysis = Analysis::aloha;
  ScenarioValues values;   // the keys of the analysis; the others empty
  int layout = 0;          // index into StudyFile::layouts
  std::string parameters;  // the canonical scenario.toml
  std::string id;          // 16 hex digits of the digest
};

// The digest of the network's files: the working directory's "knopen", "schakels", "stuur.var",
// "ODmatrix", "number.mes" and "transmit", or an import candidate's NAME.net and NAME.hbt.
std::string networkDigest(const NetworkSource& network);

// The value of `key` in a scenario; a precondition is that its analysis uses the key.
float valueOf(const Scenario& scenario, StudyKey key);

// The canonical scenario.toml: its analysis, the network, every key its analysis uses with this
// scenario's value, and its one [[layout]] (channels for polling only), in a fixed order and
// number form, so that the same parameters give the same text in any study.
std::string canonicalParameters(const StudyFile& study, Analysis analysis,
                                const ScenarioValues& values, const StudyLayout& layout);

// Every scenario, analyses in the order aloha, aloha-sim, polling; within one the earlier keys
// change slowest and the layouts fastest. The id digests the canonical parameters, the network's
// files (networkDigestHex) and the suite's version.
std::vector<Scenario> expandScenarios(const StudyFile& study, const std::string& networkDigestHex);

}  // namespace qelt::study
