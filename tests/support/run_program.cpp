#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace brennic::test {

static std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

ProgramResult Run(const std::vector<std::string>& args, const std::string& cwd,
                  const std::map<std::string, std::string>& env, const ProgramLimits& limits) {
  TempDir capture;
  std::string outPath = capture.File("stdout"), errPath = capture.File("stderr");
  std::string exe = std::filesystem::absolute(BRENNIC_EXECUTABLE).string();

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    if (env.count(key) == 0 && key != "POSIXLY_CORRECT") envText.push_back(entry);
  }
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);

  std::vector<char*> argv{const_cast<char*>("brennic")};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProgramResult result;
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << exe;
    return result;
  }
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    ApplyLimits(limits);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const std::map<std::string, std::string>& env) {
  return Run(args, cwd, env, {});
}

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const ProgramLimits& limits) {
  return Run(args, cwd, {}, limits);
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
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
  for (const char* dir : {"/usr/share/games/doom/", "/usr/share/doom/", "/usr/share/games/freedoom/"}) {
    std::string path = std::string(dir) + name;
    if (std::filesystem::exists(path)) return path;
  }
  ADD_FAILURE() << name << " is not installed (Debian packages freedoom, freedm)";
  return {};
}

}  // namespace brennic::test
