/*
 * Counts the CPUs the scheduler allows, then lowers that count to the control group's quota if
 * there is one.
 */
#include "shell/AvailableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace qelt {

namespace {

int affinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  // May be 0 when the count is unknown; availableCpus raises that to 1.
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The quota of the process's own cgroup, in CPUs rounded up; 0 where none is set.
int cgroupQuotaCpus() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string group;
  // The cgroup v2 entry starts with "0::", so "0::/user.slice" gives "/user.slice".
  while (std::getline(membership, line))
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  if (group.empty()) return 0;
  std::ifstream limit("/sys/fs/cgroup" + group + "/cpu.max");
  std::string quota;
  double period = 0;
  // "max" in place of a number means no quota.
  if (!(limit >> quota >> period) || quota == "max" || period <= 0) return 0;
  double microseconds = 0;
  std::istringstream(quota) >> microseconds;
  if (microseconds <= 0) return 0;
  // "150000 100000" is 1.5 CPUs and gives 2.
  return static_cast<int>(std::ceil(microseconds / period));
}

}  // namespace

int availableCpus() {
  int cpus = affinityCpus();
  if (const int quota = cgroupQuotaCpus(); quota > 0) cpus = std::min(cpus, quota);
  return std::max(cpus, 1);
}

}  // namespace qelt
