// The analytical slotted-ALOHA throughput program: the shared throughput run with the received
// load of every section link at its three nearest base stations, written to "thrtable.out".
#include "programs/ProgramTable.h"
#include "radio/AlohaThroughput.h"
#include "radio/ThroughputRun.h"

namespace qelt {

void thranal(ProgramContext& context) {
  runThroughputProgram(context, RadioProgram::thranal, {}, [](ThroughputPass& pass) {
    analyseAlohaThroughput(pass.console, pass.workDir, pass.sections, pass.table, pass.projection,
                           pass.placement.stationConstant, pass.radio, pass.transmission,
                           pass.limits, pass.threads);
  });
}

}  // namespace qelt
