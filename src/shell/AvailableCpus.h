// How many CPUs this process may run on: the default thread count of every calculation.
#pragma once

namespace qelt {

// The CPUs of the process's affinity mask, bounded by a cgroup v2 CPU quota ("cpu.max") where
// one is set, and at least 1. Under `taskset -c 0,1` this is 2 whatever the machine has.
int availableCpus();

}  // namespace qelt
