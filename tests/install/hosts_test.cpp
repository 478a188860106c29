// A study spread over two machines with GNU parallel over ssh, as docs/cluster.md gives the
// recipe: an OpenSSH server of the test's own on 127.0.0.2 and 127.0.0.3 (two "hosts"),
// with its own host key, a client key made for the test and an authorized_keys file in the
// test's folder; the client's configuration, known hosts and GNU parallel's home are the
// test's own too. Every file's results must equal a lone local run byte for byte. And a
// Slurm array task's script, as docs/cluster.md gives it, run here for each task.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "install/install.hpp"

namespace rbtest {
namespace {

const char* const kHosts[] = {"127.0.0.2", "127.0.0.3"};

// A free TCP port on the first loopback host, as the kernel hands one out.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, kHosts[0], &a.sin_addr);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

bool accepts(const char* host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, host, &a.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The test's sshd, in a process group of its own, killed with everything it started when
// the test ends however it ends.
class SshServer {
 public:
  ~SshServer() { stop(); }
  // Starts sshd -D with the configuration; false with the reason when it cannot be had.
  bool start(const Scratch& s, const std::string& configBody, std::string& why) {
    const std::string sshd = fs::exists("/usr/sbin/sshd") ? "/usr/sbin/sshd" : "sshd";
    // Run as root, sshd wants its privilege separation folder /run/sshd. Where the machine
    // has none, the server gets a /run of its own in a private mount namespace, so that
    // nothing outside the test's folders is made.
    const bool privateRun = geteuid() == 0 && !fs::exists("/run/sshd");
    if (privateRun && !haveProgram("unshare")) {
      why = "root without /run/sshd and without unshare(1) to make one privately";
      return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freePort();
      s.write("sshd_config", "Port " + std::to_string(port_) + "\n" + configBody);
      const std::string cfg = (s / "sshd_config").string();
      const std::string run = sshd + " -D -e -f " + quote(cfg);
      const std::string cmd =
          privateRun
              ? "exec unshare --mount --propagation private sh -c " +
                    quote("mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && exec " + run)
              : "exec " + run;
      pid_ = fork();
      if (pid_ == 0) {
        setpgid(0, 0);
        // Should the test itself die, the server goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int log = open((s / "sshd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(pid_, pid_);
      // Ready when both addresses take a connection; gone when it exits (its port taken
      // meanwhile, say: then another port). Bounded at 20 s.
      for (int i = 0; i < 400; ++i) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        if (accepts(kHosts[0], port_) && accepts(kHosts[1], port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      stop();
    }
    why = "sshd did not start: " + s.read("sshd.log");
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class Study : public ::testing::Test {
 protected:
  Study() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    makeStudy(s);
    prefix = s / "prefix";
    installed = installInto(prefix, s / "install.log");
  }
  // The seeds file of docs/cluster.md, made in the study folder.
  void makeSeeds() {
    s.write("seeds.sh", readmeBlock("cksum"));
    ASSERT_EQ(bash(recipeEnv(s, prefix) + "bash -euo pipefail seeds.sh"), 0);
  }
  Scratch s;
  fs::path prefix;
  bool installed = false;
};

TEST_F(Study, OverTwoSshHostsGivesEveryFileItsLoneRunByteForByte) {
  for (const char* p : {"sshd", "ssh", "ssh-keygen", "parallel", "rsync"})
    if (!haveProgram(p))
      GTEST_SKIP() << p << " is not installed (Debian: openssh-server, parallel, rsync)";
  ASSERT_TRUE(installed) << s.read("install.log");
  makeSeeds();
  fs::create_directories(s / "ssh");
  fs::create_directories(s / "remote-home");
  const fs::path ssh = s / "ssh";
  ASSERT_EQ(bash("cd " + quote(ssh.string()) +
                 " && ssh-keygen -q -t ed25519 -N '' -C test-host -f host_key && "
                 "ssh-keygen -q -t ed25519 -N '' -C test-client -f client_key && "
                 "cp client_key.pub authorized_keys"),
            0);
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  // The commands run on the hosts find the installed tree first on their PATH, and work in a
  // home of the test's (GNU parallel's --workdir ... is made under it).
  const std::string cfg =
      "ListenAddress " + std::string(kHosts[0]) + "\nListenAddress " + kHosts[1] + "\nHostKey " +
      (ssh / "host_key").string() + "\nAuthorizedKeysFile " + (ssh / "authorized_keys").string() +
      "\nPidFile " + (ssh / "sshd.pid").string() +
      "\nStrictModes no\nUsePAM no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
      "PermitRootLogin prohibit-password\nAllowUsers " +
      me->pw_name + "\nSetEnv HOME=" + (s / "remote-home").string() +
      " PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin\n";
  SshServer server;
  std::string why;
  if (!server.start(s, cfg, why)) GTEST_SKIP() << "no ssh server for the test: " << why;
  const std::string port = std::to_string(server.port());
  // The recipe's host names, hostA and hostB, are the two addresses; the host key is known
  // beforehand, so nothing is asked and nothing is learnt.
  const std::string hostKey = s.read("ssh/host_key.pub");
  s.write("ssh/known_hosts", "[" + std::string(kHosts[0]) + "]:" + port + " " + hostKey + "[" +
                                 kHosts[1] + "]:" + port + " " + hostKey);
  s.write("ssh/config", "Host hostA\n  HostName " + std::string(kHosts[0]) +
                            "\nHost hostB\n  HostName " + kHosts[1] + "\nHost *\n  Port " + port +
                            "\n  User " + me->pw_name + "\n  IdentityFile " +
                            (ssh / "client_key").string() + "\n  IdentitiesOnly yes\n" +
                            "  UserKnownHostsFile " + (ssh / "known_hosts").string() +
                            "\n  GlobalKnownHostsFile /dev/null\n  StrictHostKeyChecking yes\n" +
                            "  BatchMode yes\n  ConnectTimeout 20\n  LogLevel ERROR\n");
  // The recipe as docs/cluster.md writes it; ssh is told its configuration through GNU
  // parallel's PARALLEL_SSH, and a job log is asked for through PARALLEL.
  s.write("hosts.sh", readmeBlock("--sshlogin"));
  const int st = bash(recipeEnv(s, prefix) +
                      "export PARALLEL_SSH=" + quote("ssh -F " + (ssh / "config").string()) +
                      " PARALLEL=" + quote("--joblog " + (s / "jobs.log").string()) +
                      "; bash -euo pipefail hosts.sh < /dev/null > hosts.out 2>&1");
  server.stop();
  ASSERT_EQ(st, 0) << s.read("hosts.out") << s.read("sshd.log");
  // Both hosts took files, and every job ended well.
  const auto jobs = lines(s.read("jobs.log"));
  ASSERT_EQ(jobs.size(), 4u) << s.read("jobs.log");
  std::set<std::string> hosts;
  for (std::size_t i = 1; i < jobs.size(); ++i) {
    std::istringstream in(jobs[i]);
    std::string seq, host;
    in >> seq >> host;
    hosts.insert(host);
  }
  EXPECT_EQ(hosts, (std::set<std::string>{"hostA", "hostB"})) << s.read("jobs.log");
  // The hosts were cleaned up: no location file, settings or result stays there.
  for (const auto& e : fs::recursive_directory_iterator(s / "remote-home")) {
    const std::string ext = e.path().extension().string();
    EXPECT_TRUE(ext != ".dat" && ext != ".def" && ext != ".out" && ext != ".rpt" && ext != ".csv")
        << e.path();
  }
  expectLoneRunsMatch(s, prefix);
}

TEST_F(Study, EachSlurmArrayTaskRunsItsFileWithItsSeeds) {
  ASSERT_TRUE(installed) << s.read("install.log");
  makeSeeds();
  // The job script as docs/cluster.md writes it, run here as Slurm would run each array task.
  s.write("study.sbatch", readmeBlock("#SBATCH"));
  for (int task = 1; task <= 3; ++task)
    ASSERT_EQ(bash(recipeEnv(s, prefix) + "SLURM_ARRAY_TASK_ID=" + std::to_string(task) +
                   " SLURM_CPUS_PER_TASK=2 bash study.sbatch < /dev/null > task.out 2>&1"),
              0)
        << s.read("task.out");
  expectLoneRunsMatch(s, prefix);
}

}  // namespace
}  // namespace rbtest
