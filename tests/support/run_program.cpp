/*
 * Starts a built executable in a child process and returns its two output streams and exit status;
 * a temporary directory, a WAD lookup and a filter for bake messages sit beside it. The public run
 * functions all end in Run, which prepares the argument and environment arrays, then forks. The
 * child redirects its streams, changes directory and applies limits before exec, while the parent
 * drains both pipes until they close and only then collects the status.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace brennic::test {

// Each cut runs from "Thing lights: " past the second "Texels traced: " after it to the next blank
// line; `end + 2` takes both newlines. The search resumes at `start`, where the following text has
// moved up. An incomplete block stays in and ends the loop.
std::string WithoutBakeLines(const std::string& out) {
  std::string text = out;
  for (size_t start = text.find("Thing lights: "); start != std::string::npos;
       start = text.find("Thing lights: ", start)) {
    size_t end = text.find("Texels traced: ", start);
    if (end != std::string::npos) end = text.find("Texels traced: ", end + 1);
    if (end != std::string::npos) end = text.find("\n\n", end);
    if (end == std::string::npos) break;
    text.erase(start, end + 2 - start);
  }
  return text;
}

namespace {

// Both pipes at once, so that the child never waits on a full one.
void ReadUntilClosed(int outFd, int errFd, std::string& out, std::string& err) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* texts[2] = {&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // poll ignores a negative descriptor and zeroes its revents, so an fd of -1 retires a closed
      // pipe. A hang-up is reported unasked, which leads to the read of 0 that marks the end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[k]->append(buffer, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

// In the child, before the program starts.
void ApplyLimits(const ProgramLimits& limits) {
  if (limits.fileSize > 0) {
    // Ignored, the signal stays ignored across exec: the write then fails
    // with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {limits.fileSize, limits.fileSize};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (limits.obeyPermissions) {
    // Root keeps the capabilities that pass over permission bits unless
    // they leave the bounding set, which exec does not refill.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  }
}

ProgramResult Run(const std::string& executable, const std::vector<std::string>& args,
                  const std::string& cwd, const std::map<std::string, std::string>& env,
                  const ProgramLimits& limits) {
  // Made absolute because the child changes directory before exec, which would break a relative
  // path.
  std::string exe = std::filesystem::absolute(executable).string();
  std::string program = std::filesystem::path(executable).filename().string();

  std::vector<std::string> envText;
  // Inherited entries that `env` also names are dropped, so the caller's value is the one that
  // counts. POSIXLY_CORRECT gets through only when the caller sets it.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    if (env.count(key) == 0 && key != "POSIXLY_CORRECT") envText.push_back(entry);
  }
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);

  std::vector<char*> argv{program.data()};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProgramResult result;
  // Pipes rather than files, so that a file size limit leaves them alone.
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe for " + exe);
  }
  pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("cannot start " + exe);
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    // The copies made by dup2 lack O_CLOEXEC, so they survive exec while the original pipe ends
    // close.
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    dup2(in, 0);
    // _exit skips flushing the stdio buffers copied from the parent, which would otherwise be
    // printed twice.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    ApplyLimits(limits);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // As long as the parent held a write end, the reads would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  ReadUntilClosed(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  // Waiting comes after reading, since a child stuck on a full pipe would never exit.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const std::map<std::string, std::string>& env) {
  return Run(BRENNIC_EXECUTABLE, args, cwd, env, {});
}

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const ProgramLimits& limits) {
  return Run(BRENNIC_EXECUTABLE, args, cwd, {}, limits);
}

ProgramResult RunExecutable(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& cwd, const std::map<std::string, std::string>& env) {
  return Run(executable, args, cwd, env, {});
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test programs apart, the counter the objects within one;
  // remove_all clears what an earlier process with the same id left behind.
  auto base = std::filesystem::temp_directory_path() /
              ("brennic-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  path_ = base.string();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FreedoomWad(const std::string& name) {
  for (const char* dir :
       {"/usr/share/games/doom/", "/usr/share/doom/", "/usr/share/games/freedoom/"}) {
    std::string path = std::string(dir) + name;
    if (std::filesystem::exists(path)) return path;
  }
  throw std::runtime_error(name + " is not installed (Debian packages freedoom, freedm)");
}

}  // namespace brennic::test
