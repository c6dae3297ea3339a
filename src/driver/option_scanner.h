// Scans an argument vector the way the classic getopt_long does: grouped
// short letters, long names with unique-prefix abbreviation, permutation of
// non-options behind the options, "--", and the old quoted messages (which
// the C library on this machine no longer prints, hence our own scanner).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brennic {

struct LongOption {
  const char* name;
  bool takesArgument;
  int code;  // the short letter it stands for, or a code above 255
};

class OptionScanner {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kError = '?';

  struct Result {
    int code = kEnd;  // option code, kEnd, or kError (message already printed)
    std::string argument;
  };

  // `shortOptions`: letters, each followed by ':' when it takes an argument.
  // With `posixlyCorrect` scanning stops at the first non-option instead of
  // moving non-options behind the options, and unknown letters are "illegal".
  OptionScanner(std::vector<std::string>& args, std::string_view shortOptions,
                std::span<const LongOption> longOptions, bool posixlyCorrect, std::ostream& err);

  Result Next();
  // After Next() returned kEnd: index of the first argument left unparsed.
  size_t FirstOperand() const { return optind_; }

 private:
  bool IsOperand(size_t i) const;
  void Exchange();
  Result ScanLong();
  Result ScanShort();
  std::ostream& Message();

  std::vector<std::string>& args_;
  std::string_view shortOptions_;
  std::span<const LongOption> longOptions_;
  bool posixlyCorrect_;
  std::ostream& err_;
  size_t optind_ = 1;
  // The skipped non-options lie in [firstNonopt_, lastNonopt_).
  size_t firstNonopt_ = 1;
  size_t lastNonopt_ = 1;
  // Letters of the current group of short options not yet scanned.
  std::string rest_;
};

}  // namespace brennic
