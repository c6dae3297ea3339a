// Where a run's archive is written and how it gets its final name. A
// regular file (or a name not yet taken) is never written in place: the
// archive goes to a new temporary file beside it, created exclusively, and
// replaces it by one rename once complete, keeping the replaced file's mode
// and owner. A device or a pipe is written directly. A temporary file that
// is not committed is removed, so a failed run leaves the final name as it
// was.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

namespace brennic {

class OutputFile {
 public:
  // Creates the file the archive is written to for `finalName`. A symbolic
  // link stays a link: its target is the file replaced. Raises "Could not
  // open output file" (a FileFailure).
  explicit OutputFile(const std::string& finalName);
  // Removes the temporary file unless it was committed or kept.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The stream to write the archive to; the caller takes it over and closes
  // it before Commit.
  std::FILE* TakeStream();
  // The file being written: the temporary file, or the device itself.
  const std::string& WritingName() const { return writingName_; }
  // The file that Commit replaces: the final name with links followed.
  const std::string& TargetName() const { return targetName_; }
  bool Direct() const { return direct_; }

  // Puts the complete archive under its final name. A failed rename keeps
  // the temporary file, where the raised message says it is.
  void Commit();

 private:
  void CreateTemporary();
  void OpenDirect();

  std::string targetName_;
  std::string writingName_;
  bool direct_ = false;
  std::optional<struct stat> replaced_;  // the existing target, when there is one
  std::FILE* stream_ = nullptr;          // until taken
  int metadataFd_ = -1;                  // the temporary file again, for mode and owner
  bool removeTemporary_ = false;
};

// The temporary name for a final name: .wad -> .daw, .WAD -> .dAw (any
// case of W, A, D), otherwise ".x" appended.
std::string TemporaryName(const std::string& finalName);

}  // namespace brennic
