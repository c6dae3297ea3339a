// The scanning state machine of the classic getopt_long, argument by
// argument, with its permutation of skipped non-options.
#include "driver/option_scanner.h"

#include <algorithm>

namespace brennic {

// Holds references and views, so the vector, the letters, the table and the stream must outlive
// the scanner. The vector is reordered in place and must have the program name at index 0;
// scanning starts at 1.
OptionScanner::OptionScanner(std::vector<std::string>& args, std::string_view shortOptions,
                             std::span<const LongOption> longOptions, bool posixlyCorrect,
                             std::ostream& err)
    : args_(args),
      shortOptions_(shortOptions),
      longOptions_(longOptions),
      posixlyCorrect_(posixlyCorrect),
      err_(err) {}

// "-" alone and anything not starting with '-' are non-options.
bool OptionScanner::IsOperand(size_t i) const {
  const std::string& a = args_[i];
  return a.size() < 2 || a[0] != '-';
}

// Moves the skipped non-options [firstNonopt_, lastNonopt_) behind the
// options scanned since, [lastNonopt_, optind_), keeping both orders.
void OptionScanner::Exchange() {
  // With p a b -x, firstNonopt_ 1, lastNonopt_ 3 and optind_ 4, the rotation gives p -x a b and
  // the range becomes [2, 4).
  auto begin = args_.begin();
  std::rotate(begin + std::ptrdiff_t(firstNonopt_), begin + std::ptrdiff_t(lastNonopt_),
              begin + std::ptrdiff_t(optind_));
  firstNonopt_ += optind_ - lastNonopt_;
  lastNonopt_ = optind_;
}

std::ostream& OptionScanner::Message() { return err_ << args_[0] << ": "; }

OptionScanner::Result OptionScanner::Next() {
  // Letters left in rest_ mean a group such as -abc is half read, so no permuting happens until it
  // is finished.
  if (rest_.empty()) {
    const size_t argc = args_.size();
    if (lastNonopt_ > optind_) lastNonopt_ = optind_;
    if (firstNonopt_ > optind_) firstNonopt_ = optind_;
    if (!posixlyCorrect_) {
      // Options read since the last skipped run go in front of it; with no run pending, a new one
      // starts here. The loop below then extends it.
      if (firstNonopt_ != lastNonopt_ && lastNonopt_ != optind_)
        Exchange();
      else if (lastNonopt_ != optind_)
        firstNonopt_ = optind_;
      while (optind_ < argc && IsOperand(optind_)) ++optind_;
      lastNonopt_ = optind_;
    }
    // "--" ends the options; what follows it joins the skipped non-options.
    if (optind_ != argc && args_[optind_] == "--") {
      // For p a -- -x the exchange gives p -- a -x, so the operands are a and -x and FirstOperand
      // returns 2.
      ++optind_;
      if (firstNonopt_ != lastNonopt_ && lastNonopt_ != optind_)
        Exchange();
      else if (firstNonopt_ == lastNonopt_)
        firstNonopt_ = optind_;
      lastNonopt_ = argc;
      optind_ = argc;
    }
    if (optind_ == argc) {
      if (firstNonopt_ != lastNonopt_) optind_ = firstNonopt_;
      return {};
    }
    if (IsOperand(optind_)) return {};  // only reached under POSIXLY_CORRECT
    if (args_[optind_][1] == '-') return ScanLong();
    // optind_ stays on this word until ScanShort has taken its last letter or its argument.
    rest_ = args_[optind_].substr(1);
  }
  return ScanShort();
}

OptionScanner::Result OptionScanner::ScanLong() {
  const std::string word = args_[optind_];
  const std::string_view text = std::string_view(word).substr(2);
  const size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  ++optind_;

  const LongOption* found = nullptr;
  int prefixMatches = 0;
  // An exact name wins wherever it stands in the table; otherwise the prefix must fit a single
  // entry. With gl-matching and gl-only listed, gl-m is accepted and gl- is ambiguous.
  for (const LongOption& option : longOptions_) {
    std::string_view candidate = option.name;
    if (candidate == name) {
      found = &option;
      prefixMatches = 1;
      break;
    }
    if (candidate.starts_with(name)) {
      if (!found) found = &option;
      ++prefixMatches;
    }
  }
  // Two prefix matches are ambiguous even when both name the same option.
  if (prefixMatches > 1) {
    Message() << "option `" << word << "' is ambiguous\n";
    return {kError, {}};
  }
  if (!found) {
    Message() << "unrecognized option `--" << text << "'\n";
    return {kError, {}};
  }

  Result result{found->code, {}};
  if (equals != std::string_view::npos) {
    if (!found->takesArgument) {
      Message() << "option `--" << found->name << "' doesn't allow an argument\n";
      return {kError, {}};
    }
    // Nothing after the '=' gives an empty argument; the next word is not taken.
    result.argument = std::string(text.substr(equals + 1));
  } else if (found->takesArgument) {
    if (optind_ >= args_.size()) {
      Message() << "option `" << word << "' requires an argument\n";
      return {kError, {}};
    }
    result.argument = args_[optind_++];
  }
  return result;
}

OptionScanner::Result OptionScanner::ScanShort() {
  const char c = rest_[0];
  rest_.erase(0, 1);
  // Advancing before the lookup means that an error on the last letter still leaves the next call
  // on a new word.
  if (rest_.empty()) ++optind_;

  const size_t at = shortOptions_.find(c);
  if (at == std::string_view::npos || c == ':') {
    Message() << (posixlyCorrect_ ? "illegal" : "invalid") << " option -- " << c << "\n";
    return {kError, {}};
  }
  // The cast keeps a char above 127 from turning negative, where 0xFF would equal kEnd.
  Result result{static_cast<unsigned char>(c), {}};
  if (at + 1 < shortOptions_.size() && shortOptions_[at + 1] == ':') {
    // For -p64 the argument is 64 and optind_ still has to pass this word. For a lone -p it
    // already has, and the next word is taken even if it starts with '-'.
    if (!rest_.empty()) {
      result.argument = rest_;
      rest_.clear();
      ++optind_;
    } else if (optind_ >= args_.size()) {
      Message() << "option requires an argument -- " << c << "\n";
      return {kError, {}};
    } else {
      result.argument = args_[optind_++];
    }
  }
  return result;
}

}  // namespace brennic
