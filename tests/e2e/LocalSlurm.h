// A one-node Slurm of a test's own: munged, slurmctld and slurmd started on this machine with a
// configuration, ports, state, spool, PID and log files under a temporary directory of their own,
// so that no system service is touched; every daemon is stopped by its PID at the end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RunQelt.h"

namespace qelt::e2e {

class LocalSlurm {
 public:
  // Starts the three daemons and waits for the node to be idle. Returns none, with the reason in
  // `whyNot`, where that cannot be done: not root, Slurm or munge not installed, or a daemon that
  // did not come up (with its log's last line).
  static std::unique_ptr<LocalSlurm> start(std::string& whyNot);
  // Cancels the cluster's jobs, then stops slurmd, slurmctld and munged by their PIDs.
  ~LocalSlurm();
  LocalSlurm(const LocalSlurm&) = delete;
  LocalSlurm& operator=(const LocalSlurm&) = delete;

  // The environment under which Slurm's commands, and jobs submitted by them, use this cluster.
  std::vector<std::pair<std::string, std::string>> environment() const;

  // Runs one of Slurm's commands (scancel, scontrol, ...) against this cluster.
  RunResult command(const std::string& name, const std::vector<std::string>& args) const;

  // A job's state as scontrol reports it ("RUNNING", "COMPLETED"); empty when it is unknown.
  std::string jobState(const std::string& jobId) const;

  // Waits until the job has left the queue; returns its final state (empty after the timeout).
  std::string waitForEnd(const std::string& jobId, int timeoutSeconds = 120) const;

 private:
  explicit LocalSlurm(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& logName, std::string& whyNot);
  // Whether the daemon started `index`th still runs (one that ended is reaped and forgotten).
  bool isAlive(std::size_t index);
  void stopDaemons();

  std::filesystem::path dir_;
  std::vector<pid_t> daemons_;  // munged, slurmctld, slurmd; -1 once reaped
};

}  // namespace qelt::e2e
