/*
 * Checks EqualsNoCase on a table of pairs, each compared in both orders: only A to Z fold, and
 * length always counts.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace brennic {
namespace {

TEST(EqualsNoCase, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // The embedded-NUL case passes its length explicitly, because a view built from the bare literal
  // would stop at the NUL.
  const Case cases[] = {
      {"MAP01", "map01", true},
      {"E1m1", "e1M1", true},
      {"", "", true},
      {"MAP01", "MAP1", false},  // lengths differ
      {"MAP01", "MAP010", false},
      {"@", "`", false},  // 32 apart, but not letters
      {"[", "{", false},
      {"\xC9", "\xE9", false},  // no folding above 127, whatever the locale
      {"\xC9", "\xC9", true},
      {std::string_view("A\0B", 3), std::string_view("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << "'" << c.a << "' '" << c.b << "'";
    EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal) << "'" << c.b << "' '" << c.a << "'";
  }
}

}  // namespace
}  // namespace brennic
