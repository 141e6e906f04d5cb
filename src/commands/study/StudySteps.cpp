/*
 * Provides the intermediate results that scenarios build on, each in a cached directory named by
 * kind and digest. A step first asks for the steps it depends on, mixes their digests into its
 * own, and gives the cache a function that does the work in a directory. A change in the network
 * therefore changes the digest of every step after it, while scenarios that agree on a step's
 * inputs share its digest.
 */
#include "commands/study/StudySteps.h"

#include "commands/study/PlainNumber.h"
#include "commands/study/StudyDigest.h"
#include "commands/study/StudyRuns.h"
#include "network/AdjustSections.h"
#include "network/GeoReference.h"
#include "network/ImportNetwork.h"
#include "shell/DataFilePath.h"
#include "shell/FatalError.h"
#include "shell/Version.h"

namespace qelt::study {

namespace fs = std::filesystem;

namespace {

// The version is part of every digest, so another version of the program does not take over
// earlier results.
std::string stepDigest(std::string_view kind, std::initializer_list<std::string_view> parts) {
  Digest digest;
  digest.add(kind).add(qeltVersion);
  for (std::string_view part : parts) digest.add(part);
  return digest.hex();
}

// Asks valueOf for every key of the table, so the scenario's analysis must use all of them. The
// text has the form name=value; for each key.
std::string valuesText(const Scenario& scenario, std::string_view table) {
  std::string text;
  for (const StudyKeyInfo& info : studyKeys()) {
    if (info.table == table)
      text += std::string(info.name) + "=" + plainNumber(valueOf(scenario, info.key)) + ";";
  }
  return text;
}

void copyNetwork(const NetworkSource& network, const std::string& workDir) {
  const std::string from = directoryText(network.workDir);
  for (const char* name : networkFileNames) {
    fs::copy_file(dataFilePath(from, name), dataFilePath(workDir, name),
                  fs::copy_options::overwrite_existing);
  }
  // The geographic reference is optional: without one the step simply has none.
  if (const auto reference = readGeoReference(dataFilePath(from, geoReferenceFileName)))
    writeGeoReference(dataFilePath(workDir, geoReferenceFileName), *reference);
}

// netsel's import into a home of its own inside the step, then its files moved up.
void importNetworkInto(const NetworkSource& network, const std::string& workDir) {
  const fs::path home = fs::path(workDir) / ".import-home";
  fs::create_directories(home);
  const ImportedNetwork imported =
      importNetwork(directoryText(home), directoryText(network.importDir), network.name);
  for (const fs::directory_entry& entry : fs::directory_iterator(imported.workDir)) {
    const std::string name = entry.path().filename().string();
    // The marker is left out of the move, so it does not end up among the step's network files.
    if (name == unfinishedImportMarker) continue;
    // The temporary home lies inside workDir, so the move is a rename and needs no copy.
    fs::rename(entry.path(), fs::path(workDir) / name);
  }
  fs::remove_all(home);
}

}  // namespace

StepDir StepRunner::network() const {
  const std::string digest = stepDigest("network", {networkDigest});
  const fs::path dir = cache.ensure(
      "network", digest, {},
      [&](const std::string& workDir) {
        if (study.network.isImport) {
          importNetworkInto(study.network, workDir);
        } else {
          copyNetwork(study.network, workDir);
        }
      },
      onStep);
  return {dir, digest};
}

StepDir StepRunner::sections(float sectionKm) const {
  const StepDir base = network();
  // Only the network and the section length count here, so scenarios that differ in other keys
  // share this step.
  const std::string digest = stepDigest("sections", {base.digest, plainNumber(sectionKm)});
  const fs::path dir = cache.ensure(
      "sections", digest, {base.dir},
      [&](const std::string& workDir) { adjustSections(workDir, sectionKm); }, onStep);
  return {dir, digest};
}

// The thread count is passed to the work but left out of the digest, so the same assignment has
// the same digest for any count.
StepDir StepRunner::assignment(const Scenario& scenario) const {
  const StepDir base = network();
  const std::string digest =
      stepDigest("assignment", {base.digest, valuesText(scenario, "assignment")});
  const fs::path dir = cache.ensure(
      "assignment", digest, {base.dir},
      [&](const std::string& workDir) { runAssignmentStep(workDir, scenario, threads); }, onStep);
  return {dir, digest};
}

// Both inputs start from the same network step, one with the sections cut and one with the traffic
// assigned. Their digests already cover all parameters, so no values are added here.
StepDir StepRunner::sectionTraffic(const Scenario& scenario) const {
  const StepDir cut = sections(valueOf(scenario, StudyKey::sectionKm));
  const StepDir assigned = assignment(scenario);
  const std::string digest = stepDigest("tijdflow", {cut.digest, assigned.digest});
  const fs::path dir = cache.ensure(
      "tijdflow", digest, {cut.dir, assigned.dir},
      [&](const std::string& workDir) { runSectionTrafficStep(workDir); }, onStep);
  return {dir, digest};
}

// Builds on the assignment without the sections, so the section length has no part in its digest.
StepDir StepRunner::simulation(const Scenario& scenario) const {
  const StepDir assigned = assignment(scenario);
  const std::string digest =
      stepDigest("simulation", {assigned.digest, valuesText(scenario, "simulation")});
  const fs::path dir = cache.ensure(
      "simulation", digest, {assigned.dir},
      [&](const std::string& workDir) { runSimulationStep(workDir, scenario, threads); }, onStep);
  return {dir, digest};
}

// The simulation table's keys are read only on the alohaSim branch, as valueOf requires; the other
// analyses go by way of the section traffic.
StepDir StepRunner::analysisBase(const Scenario& scenario) const {
  return scenario.analysis == Analysis::alohaSim ? simulation(scenario) : sectionTraffic(scenario);
}

}  // namespace qelt::study
