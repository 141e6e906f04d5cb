// The polling throughput program: the shared throughput run with the cells of the base
// stations, their co-channel interference and polling cycles.
#include <optional>

#include "programs/ProgramTable.h"
#include "radio/PollingThroughput.h"
#include "radio/ThroughputRun.h"

namespace qelt {

void pollthr(ProgramContext& context) {
  std::optional<CellAssignment> cells;
  runThroughputProgram(
      context, RadioProgram::pollthr,
      [&](ThroughputPass& pass) {
        showChannelLegend(pass.console, pass.transmission);
        cells = assignCells(pass.console, pass.workDir, pass.sections, pass.table, pass.projection,
                            pass.placement.stationHeight, pass.radio, pass.transmission);
      },
      [&](ThroughputPass& pass) {
        computePollingThroughput(pass.console, pass.workDir, pass.sections, pass.table,
                                 pass.projection, *cells, pass.radio, pass.transmission,
                                 pass.placement.channelCount, pass.limits);
      });
}

}  // namespace qelt
