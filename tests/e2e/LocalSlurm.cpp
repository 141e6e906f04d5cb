/*
 * Builds a private Slurm cluster for a test, runs commands against it and tears it down. Starting
 * goes in a fixed order: checks, directory, key and configuration, then munged, then the two Slurm
 * daemons, then polling until the node is idle. The daemons are forked children whose PIDs are
 * stored in launch order, and other code relies on those positions. Commands reach this cluster
 * through SLURM_CONF, which names the configuration in the temporary directory. The destructor
 * undoes whatever was reached, so a start that fails halfway cleans up in the same way as a
 * finished test.
 */
#include "LocalSlurm.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qelt::e2e {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The program on PATH, or in the system directories where the daemons are; empty when absent.
fs::path findProgram(const std::string& name) {
  // The system directories come after PATH, so a program found on PATH wins. With PATH unset the
  // text begins with a colon, which gives an empty first entry; empty entries are skipped below.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A TCP port no one listens on now.
int freePort() {
  // Binding with the port left at zero makes the kernel choose an unused one, and getsockname
  // reads back which. The result is 0 when either call fails.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// Cuts the name at the first dot: "node1.example.org" gives "node1", and a name without a dot is
// kept whole. slurmd finds its own NodeName entry by this short form.
std::string shortHostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  std::string host = name;
  return host.substr(0, host.find('.'));
}

// Gives a failure message one useful line: blank lines are passed over, and a log without text
// yields a placeholder that names the log.
std::string lastLine(const fs::path& log) {
  std::istringstream lines(readFile(log));
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) last = line;
  }
  return last.empty() ? "(nothing in " + log.string() + ")" : last;
}

// Short scheduler intervals and kill waits, so that a test waits as little as Slurm allows; no
// accounting, cgroups or task binding, so that nothing outside the directory is needed.
std::string slurmConf(const fs::path& dir, int controllerPort, int nodePort) {
  const std::string host = shortHostName();
  const std::string d = dir.string();
  // The same host name must stand in SlurmctldHost, NodeName and Nodes. The loopback addresses
  // spare the host name from having to resolve. MinJobAge keeps a finished job's record for 300 s,
  // which lets jobState still read its final state. The CPU count is at least 1 because
  // hardware_concurrency may return 0.
  return "ClusterName=qelttest\n"
         "SlurmctldHost=" +
         host + "(127.0.0.1)\nSlurmctldPort=" + std::to_string(controllerPort) +
         "\nSlurmdPort=" + std::to_string(nodePort) +
         "\nSlurmUser=root\nSlurmdUser=root\n"
         "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" +
         d + "/munge/socket\nStateSaveLocation=" + d + "/state\nSlurmdSpoolDir=" + d +
         "/spool\nSlurmctldPidFile=" + d + "/slurmctld.pid\nSlurmdPidFile=" + d +
         "/slurmd.pid\nSlurmctldLogFile=" + d + "/slurmctld.log\nSlurmdLogFile=" + d +
         "/slurmd.log\n"
         "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
         "SelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
         "SchedulerType=sched/builtin\nSchedulerParameters=sched_interval=1\n"
         "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
         "JobCompType=jobcomp/none\nMpiDefault=none\nReturnToService=2\nKillWait=1\n"
         "MessageTimeout=10\nMinJobAge=300\n"
         "NodeName=" +
         host + " NodeAddr=127.0.0.1 CPUs=" +
         std::to_string(std::max(1u, std::thread::hardware_concurrency())) +
         " State=UNKNOWN\nPartitionName=qelt Nodes=" + host +
         " Default=YES MaxTime=INFINITE State=UP\n";
}

}  // namespace

std::unique_ptr<LocalSlurm> LocalSlurm::start(std::string& whyNot) {
  if (geteuid() != 0) {
    whyNot = "slurmd and munged need root; the test runs as root only";
    return nullptr;
  }
  for (const char* program : {"munged", "slurmctld", "slurmd", "sbatch", "scontrol", "sinfo"}) {
    if (findProgram(program).empty()) {
      whyNot = std::string(program) +
               " is not installed (scripts/install-deps.sh installs slurm-wlm and munge as root)";
      return nullptr;
    }
  }
  // mkdtemp replaces the X's in this string itself, so afterwards it holds the real path.
  std::string pattern = (fs::temp_directory_path() / "qelt-slurm-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    whyNot = "cannot make a directory for the cluster in " + fs::temp_directory_path().string();
    return nullptr;
  }
  // From here on, each early return destroys this object, which stops the daemons launched so far
  // and removes the directory.
  std::unique_ptr<LocalSlurm> slurm(new LocalSlurm(pattern));
  const fs::path& dir = slurm->dir_;
  // munged wants its socket reachable by all and its key readable by root alone.
  fs::permissions(dir, fs::perms(0755));
  for (const char* sub : {"munge", "state", "spool"}) fs::create_directories(dir / sub);
  {
    std::ifstream source("/dev/urandom", std::ios::binary);
    std::string key(1024, '\0');
    source.read(key.data(), static_cast<std::streamsize>(key.size()));
    writeFile(dir / "munge" / "key", key);
  }
  fs::permissions(dir / "munge" / "key", fs::perms(0600));
  writeFile(dir / "slurm.conf", slurmConf(dir, freePort(), freePort()));

  const std::string munge = (dir / "munge").string();
  // -F keeps munged in the foreground. If it went to the background, the PID stored by launch
  // would be that of a parent that has already ended.
  if (!slurm->launch("munged",
                     {"-F", "--socket=" + munge + "/socket", "--key-file=" + munge + "/key",
                      "--pid-file=" + munge + "/pid", "--seed-file=" + munge + "/seed",
                      "--log-file=" + munge + "/log"},
                     "munged.log", whyNot))
    return nullptr;
  // Up to 200 waits of 50 ms, about 10 s, cut short when munged has ended. The socket must exist
  // before the Slurm daemons start, since they authenticate through it.
  for (int k = 0; k < 200 && !fs::exists(dir / "munge" / "socket"); ++k) {
    if (!slurm->isAlive(0)) break;
    std::this_thread::sleep_for(50ms);
  }
  if (!fs::exists(dir / "munge" / "socket")) {
    whyNot = "munged did not start: " + lastLine(dir / "munged.log");
    return nullptr;
  }
  const std::string conf = (dir / "slurm.conf").string();
  // -D keeps both daemons in the foreground, for the same reason as -F above.
  if (!slurm->launch("slurmctld", {"-D", "-i", "-f", conf}, "slurmctld.out", whyNot) ||
      !slurm->launch("slurmd", {"-D", "-f", conf}, "slurmd.out", whyNot))
    return nullptr;
  // 300 waits of 50 ms make the 15 s of the message below; the time sinfo itself takes comes on
  // top.
  for (int k = 0; k < 300; ++k) {
    const RunResult info = slurm->command("sinfo", {"-h", "-o", "%T"});
    // The match is exact: a node that does not respond is shown as "idle*" and must not count as
    // ready.
    if (info.out == "idle\n") return slurm;
    for (std::size_t d = 1; d < slurm->daemons_.size(); ++d) {
      if (!slurm->isAlive(d)) {
        const std::string name = d == 1 ? "slurmctld" : "slurmd";
        const fs::path log = dir / (name + ".log");
        // A daemon that fails before it opens its own log leaves its message in the .out file,
        // which holds its standard output and error.
        whyNot = name +
                 " ended at its start: " + lastLine(fs::exists(log) ? log : dir / (name + ".out"));
        return nullptr;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  whyNot = "the node did not become idle in 15 s: " + lastLine(dir / "slurmd.log");
  return nullptr;
}

// A true result means only that the fork succeeded. A program that cannot be executed shows up
// later, when isAlive finds its process ended.
bool LocalSlurm::launch(const std::string& program, const std::vector<std::string>& args,
                        const std::string& logName, std::string& whyNot) {
  const fs::path executable = findProgram(program);
  const fs::path log = dir_ / logName;
  std::vector<std::string> argvText{executable.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These pointers lead into argvText, which must not change or go out of scope before execv.
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string conf = "SLURM_CONF=" + (dir_ / "slurm.conf").string();
  const pid_t child = fork();
  if (child < 0) {
    whyNot = "cannot fork for " + program;
    return false;
  }
  if (child == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Its own process group: a signal for the test's terminal does not reach it.
    setpgid(0, 0);
    // putenv keeps the pointer instead of copying the text; conf stays in place until execv
    // replaces the process.
    putenv(const_cast<char*>(conf.c_str()));
    execv(argv[0], argv.data());
    // _exit leaves without running the exit handlers or flushing the buffers that the child
    // inherited from the test.
    _exit(127);
  }
  daemons_.push_back(child);
  return true;
}

bool LocalSlurm::isAlive(std::size_t index) {
  // A reference, so that the -1 is stored in the list. stopDaemons then skips this entry and
  // cannot signal an unrelated process that got the same PID.
  pid_t& pid = daemons_[index];
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, WNOHANG) != 0) pid = -1;  // ended, and reaped now
  return pid > 0;
}

LocalSlurm::~LocalSlurm() {
  // Jobs can be cancelled only with all three daemons launched and slurmctld, at index 1, still
  // running. The wait for an empty queue comes before the daemons are stopped, because slurmd has
  // to end the jobs' processes.
  if (daemons_.size() == 3 && isAlive(1)) {
    const passwd* user = getpwuid(geteuid());
    command("scancel", {"--user=" + std::string(user ? user->pw_name : "root")});
    for (int k = 0; k < 200 && !command("squeue", {"-h"}).out.empty(); ++k)
      std::this_thread::sleep_for(50ms);
  }
  stopDaemons();
  std::error_code error;
  fs::remove_all(dir_, error);
}

// Stops in reverse order of launch, so munged outlives the daemons that authenticate through it.
// Each gets SIGTERM and about 10 s, then SIGKILL and a blocking wait that reaps it.
void LocalSlurm::stopDaemons() {
  for (auto pid = daemons_.rbegin(); pid != daemons_.rend(); ++pid) {
    if (*pid <= 0) continue;
    kill(*pid, SIGTERM);
    int status = 0;
    bool isEnded = false;
    for (int k = 0; k < 200 && !isEnded; ++k) {
      isEnded = waitpid(*pid, &status, WNOHANG) != 0;
      if (!isEnded) std::this_thread::sleep_for(50ms);
    }
    if (!isEnded) {
      kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
    }
  }
  daemons_.clear();
}

std::vector<std::pair<std::string, std::string>> LocalSlurm::environment() const {
  return {{"SLURM_CONF", (dir_ / "slurm.conf").string()}};
}

RunResult LocalSlurm::command(const std::string& name, const std::vector<std::string>& args) const {
  return run(findProgram(name), args, dir_, 60, environment());
}

std::string LocalSlurm::jobState(const std::string& jobId) const {
  const RunResult show = command("scontrol", {"show", "job", jobId, "-o"});
  const auto field = show.out.find("JobState=");
  if (field == std::string::npos) return "";
  // 9 is the length of "JobState=". In "JobId=7 JobState=RUNNING Reason=None" the field is at 8,
  // so the state starts at 17 and the space at 24 ends it, giving 7 characters.
  const auto start = field + 9;
  return show.out.substr(start, show.out.find_first_of(" \n", start) - start);
}

std::string LocalSlurm::waitForEnd(const std::string& jobId, int timeoutSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string state = jobState(jobId);
    // A state outside these four counts as final. That includes the empty state of an unknown job,
    // which is returned at once without waiting for the deadline.
    if (state != "PENDING" && state != "RUNNING" && state != "COMPLETING" && state != "CONFIGURING")
      return state;
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

}  // namespace qelt::e2e
