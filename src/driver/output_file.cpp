// The output file of a run: the choice between a temporary file and a
// direct write, exclusive creation under the first free temporary name, the
// final rename with the replaced file's mode and owner, and the clean-up of
// a temporary file that never became the result.
#include "driver/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "wad/file_failure.h"

namespace brennic {
namespace {

const char* const kOpenFailure = "Could not open output file";

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;
// Temporary names tried: the plain one, then .1 to .999.
constexpr int kMaxTemporaryNames = 1000;

[[noreturn]] void FailOpen(const std::string& file, int error) {
  throw FileFailure(kOpenFailure, file, SystemErrorText(error));
}

// `path` with every symbolic link of its last component followed; a relative
// link is read from the link's own directory. The result need not exist; a
// link's target is then created by the rename. `status` receives the
// result's status when it exists.
std::string FollowLinks(const std::string& path, std::optional<struct stat>& status) {
  namespace fs = std::filesystem;
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) FailOpen(current.string(), errno);
      status.reset();
      return current.string();
    }
    if (!S_ISLNK(st.st_mode)) {
      status = st;
      return current.string();
    }
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) FailOpen(current.string(), ec.value());
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  FailOpen(path, ELOOP);
}

// The temporary file being written, for the signal handler: SIGINT and
// SIGTERM would otherwise leave it behind, and a thousand stopped runs take
// every temporary name. Process-wide because a handler sees nothing else;
// one run writes one output.
char signalledName[PATH_MAX + 1];
volatile sig_atomic_t removeOnSignal = 0;

extern "C" void RemoveAndStop(int signal) {
  if (removeOnSignal) unlink(signalledName);
  // The usual end for the signal, so that the caller sees what stopped us.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchSignals(const std::string& name) {
  if (name.size() > PATH_MAX) return;
  std::memcpy(signalledName, name.c_str(), name.size() + 1);
  removeOnSignal = 1;
  struct sigaction action {};
  action.sa_handler = RemoveAndStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A signal the caller ignores (nohup, a background shell) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
      sigaction(signal, &action, nullptr);
  }
}

void ForgetSignals() { removeOnSignal = 0; }

[[noreturn]] void FailNamesTaken(const std::string& base) {
  throw FileFailure(kOpenFailure, base,
                    "all " + std::to_string(kMaxTemporaryNames) + " temporary names (" + base +
                        ", " + base + ".1 to " + base + "." +
                        std::to_string(kMaxTemporaryNames - 1) +
                        ") are taken; remove the ones no run is writing");
}

}  // namespace

std::string TemporaryName(const std::string& finalName) {
  std::string name = finalName;
  const size_t dot = name.rfind('.');
  auto is = [&](size_t at, char c) { return (name[at] | 0x20) == c; };
  if (dot != std::string::npos && name.size() - dot == 4 && is(dot + 1, 'w') && is(dot + 2, 'a') &&
      is(dot + 3, 'd')) {
    name[dot + 1] = 'd';
    name[dot + 3] = 'w';
  } else {
    name += ".x";
  }
  return name;
}

OutputFile::OutputFile(const std::string& finalName) {
  if (finalName.empty()) FailOpen(finalName, ENOENT);
  targetName_ = FollowLinks(finalName, replaced_);
  // No temporary file beside a device, and no rename over one.
  if (replaced_ && !S_ISREG(replaced_->st_mode))
    OpenDirect();
  else
    CreateTemporary();
}

OutputFile::~OutputFile() {
  if (stream_) std::fclose(stream_);
  if (metadataFd_ >= 0) close(metadataFd_);
  if (removeTemporary_) {
    ForgetSignals();
    unlink(writingName_.c_str());
  }
}

void OutputFile::OpenDirect() {
  direct_ = true;
  writingName_ = targetName_;
  const int fd = open(targetName_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) FailOpen(targetName_, errno);
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const int error = errno;
    close(fd);
    FailOpen(targetName_, error);
  }
}

void OutputFile::CreateTemporary() {
  const std::string base = TemporaryName(targetName_);
  // Private until Commit gives it the replaced file's mode; a new output
  // gets the usual mode of a new file.
  const mode_t mode = replaced_ ? 0600 : 0666;
  int fd = -1;
  for (int k = 0; fd < 0; ++k) {
    writingName_ = k == 0 ? base : base + "." + std::to_string(k);
    fd = open(writingName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    // A name that is taken belongs to someone else: never open it for
    // writing, try the next.
    if (fd < 0 && errno != EEXIST) FailOpen(writingName_, errno);
    if (fd < 0 && k + 1 == kMaxTemporaryNames) FailNamesTaken(base);
  }
  // The destructor does not run for a constructor that fails: clean up here.
  auto fail = [&](int error) {
    close(fd);
    if (metadataFd_ >= 0) close(metadataFd_);
    metadataFd_ = -1;
    unlink(writingName_.c_str());
    FailOpen(writingName_, error);
  };
  if (replaced_) {
    metadataFd_ = dup(fd);
    if (metadataFd_ < 0) fail(errno);
  }
  stream_ = fdopen(fd, "wb");
  if (!stream_) fail(errno);
  removeTemporary_ = true;
  WatchSignals(writingName_);
}

std::FILE* OutputFile::TakeStream() {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  return stream;
}

void OutputFile::Commit() {
  if (direct_) return;
  if (replaced_) {
    // The owner first: changing it may clear the set-id bits. Where the
    // process may not give the file away, it may still keep the group.
    // Neither is worth failing a finished run for.
    if (fchown(metadataFd_, replaced_->st_uid, replaced_->st_gid) != 0 &&
        fchown(metadataFd_, uid_t(-1), replaced_->st_gid) != 0) {
    }
    if (fchmod(metadataFd_, replaced_->st_mode & 07777) != 0) {
    }
  }
  ForgetSignals();
  if (std::rename(writingName_.c_str(), targetName_.c_str()) != 0) {
    const int error = errno;
    removeTemporary_ = false;
    throw FileFailure("The output file could not be renamed to " + targetName_ +
                          ".\nYou can find it as " + writingName_ + ".",
                      targetName_, SystemErrorText(error));
  }
  removeTemporary_ = false;
}

}  // namespace brennic
