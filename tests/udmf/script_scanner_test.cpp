// The script scanner on small texts: tokens of both syntaxes, comments,
// quoting, the token cut, numbers, mark and rewind, and its failures.
#include "udmf/script_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "udmf/script_error.h"

namespace brennic {
namespace {

// Opens the scanner on the text, reads until SC_NextToken returns false and copies each token into
// its own string. The scanner is left open on purpose: TokenTable then asks for the end flag and
// the line, and has to call SC_Close itself.
std::vector<std::string> AllTokens(const std::string& text, bool cSyntax) {
  SC_Open(text.data(), text.size());
  SC_SetCSyntax(cSyntax);
  std::vector<std::string> tokens;
  while (SC_NextToken()) tokens.emplace_back(SC_TokenText());
  return tokens;
}

// "text" with its quotes (built without operator+ on a literal, which GCC 12
// warns about spuriously).
std::string Quoted(const std::string& body) {
  std::string q(1, '"');
  q += body;
  q += '"';
  return q;
}

// One text, the syntax to read it in and the tokens it must give. Quoted tokens are written with
// their quotes, since the scanner hands them out that way.
struct TokenCase {
  const char* name;
  std::string text;
  bool cSyntax;
  std::vector<std::string> tokens;
  int endLine;
};

TEST(ScriptScanner, TokenTable) {
  // 5000 characters exceed the 4095 a token can hold. A plain word loses nothing: its other 905
  // characters come out as a second token.
  const std::string longWord(5000, 'a');
  // For a quoted string the limit includes both quotes, so 4093 letters remain. The rest up to the
  // real closing quote is skipped instead of becoming a token, which "next" proves.
  const std::string longQuoted = Quoted(std::string(5000, 'q')) + " next";
  // The opening quote and 4092 letters make 4093 characters. With one place reserved for the
  // closing quote only one is free, but a backslash and its quote need two, so the pair is left
  // out whole and the token ends at 4094.
  const std::string escapeAtCut = Quoted(std::string(4092, 'q') + "\\\"rest") + " next";
  const std::vector<TokenCase> cases = {
      {"empty text", "", true, {}, 1},
      {"slash star slash is a whole comment", "/*/ x", true, {"x"}, 1},
      {"unterminated block comment ends the text", "a /* b\nc", true, {"a"}, 2},
      {"semicolon is special in C syntax", "a;b", true, {"a", ";", "b"}, 1},
      {"semicolon starts a comment in plain syntax", "a;b\nc", false, {"a", "c"}, 2},
      {"line comment", "a // b c\nd", true, {"a", "d"}, 2},
      {"line comment to the end of the text", "a // b", true, {"a"}, 1},
      {"comment starts end a word", "a//b\nc/*x*/d", false, {"a", "c", "d"}, 2},
      {"high byte splits words",
       "a\xE9"
       "b",
       true,
       {"a", "b"},
       1},
      {"high byte stays inside quotes",
       "\"a\xE9"
       "b\"",
       true,
       {"\"a\xE9"
        "b\""},
       1},
      {"escaped quote stays in the token", "\"a\\\"b\" c", true, {"\"a\\\"b\"", "c"}, 1},
      {"control bytes dropped inside quotes", "\"a\nb\tc\" d", true, {"\"abc\"", "d"}, 1},
      {"unterminated string gets its quote", "x = \"abc;\n}", true, {"x", "=", "\"abc;}\""}, 1},
      {"backslash as the last byte", "\"a\\", true, {"\"a\\\""}, 1},
      {"slash is special in C syntax only", "a/b", true, {"a", "/", "b"}, 1},
      {"slash is a word character in plain syntax", "a/b", false, {"a/b"}, 1},
      {"minus and dot are word characters", "-12.5 x.y", true, {"-12.5", "x.y"}, 1},
      // "+" is special in C syntax except where it belongs to a number.
      {"plus that begins a number",
       "x=+16;y=+.5;z=+",
       true,
       {"x", "=", "+16", ";", "y", "=", "+.5", ";", "z", "=", "+"},
       1},
      {"plus after the exponent letter",
       "1e+2 -2.5E+3 +.5e+1 .5e+x 1e+",
       true,
       {"1e+2", "-2.5E+3", "+.5e+1", ".5e", "+", "x", "1e", "+"},
       1},
      {"plus after a word or a hexadecimal e",
       "a+b e+1 0x1e+2 1+2 ++3",
       true,
       {"a", "+", "b", "e", "+1", "0x1e", "+2", "1", "+2", "+", "+3"},
       1},
      {"plus is a word character in plain syntax", "a+b 1e+2", false, {"a+b", "1e+2"}, 1},
      {"a block", "thing{x=1;}", true, {"thing", "{", "x", "=", "1", ";", "}"}, 1},
      {"plain specials", "a|b=c,d{}", false, {"a", "|", "b", "=", "c,d", "{", "}"}, 1},
      {"C specials", "a,b`c~d", true, {"a", ",", "b", "`", "c", "~", "d"}, 1},
      {"quote inside a word does not start a string", "a\"b c\"", true, {"a\"b", "c\""}, 1},
      {"lines counted in white space and comments", "a\n\n/* x\n y */ b\n", true, {"a", "b"}, 5},
      {"word cut at 4095 characters",
       longWord,
       true,
       {longWord.substr(0, 4095), longWord.substr(4095)},
       1},
      {"quoted string cut, rest skipped",
       longQuoted,
       true,
       {Quoted(std::string(4093, 'q')), "next"},
       1},
      {"an escape that does not fit ends the cut string",
       escapeAtCut,
       true,
       {Quoted(std::string(4092, 'q')), "next"},
       1},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to run first, because the end flag and line checked below are the state this read leaves
    // behind.
    EXPECT_EQ(AllTokens(c.text, c.cSyntax), c.tokens);
    EXPECT_TRUE(SC_AtEnd());
    EXPECT_EQ(SC_Line(), c.endLine);
    SC_Close();
  }
}

// The result of SC_TryNumber on one token. The two values are checked on failure as well: "12abc"
// is refused, yet leaves 12 from its leading digits.
struct NumberCase {
  std::string token;
  bool ok;
  // The double cut toward zero, so -12.5 gives -12. When the cut value does not fit 32 bits, or is
  // NaN or infinite, INT32_MIN is expected, for large positive numbers too.
  int32_t number;
  double value;  // NaN: expect NaN
};

TEST(ScriptScanner, TryNumberTable) {
  const double nan = std::nan("");
  const std::vector<NumberCase> cases = {
      {"12", true, 12, 12.0},
      {"-12.5", true, -12, -12.5},
      {"12abc", false, 12, 12.0},
      {"1e10", true, INT32_MIN, 1e10},
      {"0x10", true, 16, 16.0},
      {"\"5\"", false, 0, 0.0},
      {"true", false, 0, 0.0},
      {"2147483647.9", true, INT32_MAX, 2147483647.9},
      {"-2147483648.9", true, INT32_MIN, -2147483648.9},
      {"2147483648", true, INT32_MIN, 2147483648.0},
      {"nan", true, INT32_MIN, nan},
      {"-inf", true, INT32_MIN, -INFINITY},
      {"1e400", true, INT32_MIN, INFINITY},
      {"+16", true, 16, 16.0},
      {"1e+2", true, 100, 100.0},
      {"-2.5E+3", true, -2500, -2500.0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.token);
    // The second word shows where reading goes on: after a success the next token is "after",
    // after a failure it is the tested token again.
    std::string text = c.token + " after";
    SC_Open(text.data(), text.size());
    SC_SetCSyntax(true);
    // Values that no case expects, set beforehand, so that a failed conversion has to overwrite
    // them: "true" must leave 0 and not 7.
    SC_SetTokenNumbers(7, 7.0);
    EXPECT_EQ(SC_TryNumber(), c.ok);
    EXPECT_EQ(SC_TokenNumber(), c.number);
    // NaN differs from itself, so comparing for equality would fail even on the right result.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(SC_TokenFloat()));
    else
      EXPECT_EQ(SC_TokenFloat(), c.value);
    // A failed conversion pushes the token back.
    ASSERT_TRUE(SC_NextToken());
    EXPECT_EQ(SC_TokenText(), c.ok ? "after" : c.token);
    SC_Close();
  }
}

// Plain integers take a shortcut past strtod; they must convert to the very
// same doubles.
TEST(ScriptScanner, IntegersConvertAsStrtodDoes) {
  // The tokens cover a negative zero, a leading zero that must not mean octal ("010" is 10), a
  // sign without digits, a stray trailing sign, and digit strings of 15, 16 and 20 digits. Twenty
  // nines have no exact double and must round to 1e20, as in strtod.
  for (const char* token : {"0", "-0", "010", "-", "7-", "123456789012345", "-999999999999999",
                            "1234567890123456", "99999999999999999999", "00000000000000000001"}) {
    SCOPED_TRACE(token);
    std::string text = token;
    SC_Open(text.data(), text.size());
    SC_SetCSyntax(true);
    char* stop;
    double expected = std::strtod(token, &stop);
    // strtod stops at the first character it cannot use, so only a fully used token counts as a
    // number; for "7-" it stops at the minus, and false is expected.
    EXPECT_EQ(SC_TryNumber(), *stop == 0);
    // -0.0 equals 0.0, so the comparison below would miss a lost sign. "-0" must keep it, while a
    // lone "-" gives a positive zero.
    EXPECT_EQ(std::signbit(SC_TokenFloat()), std::signbit(expected));
    EXPECT_EQ(SC_TokenFloat(), expected);
    SC_Close();
  }
}

// With no token left there is nothing to convert, and the earlier values stay. This differs from a
// token that is not a number, which sets them to 0.
TEST(ScriptScanner, TryNumberAtTheEndLeavesTheFields) {
  std::string text = "  ";
  SC_Open(text.data(), text.size());
  SC_SetTokenNumbers(7, 7.5);
  EXPECT_FALSE(SC_TryNumber());
  EXPECT_EQ(SC_TokenNumber(), 7);
  EXPECT_EQ(SC_TokenFloat(), 7.5);
  SC_Close();
}

TEST(ScriptScanner, TryTokenComparesWithoutCaseAndPushesBack) {
  std::string text = "Thing \"thing\"";
  SC_Open(text.data(), text.size());
  SC_SetCSyntax(true);
  // The mismatch pushes Thing back, which is why the next call can still match it.
  EXPECT_FALSE(SC_TryToken("{"));
  EXPECT_TRUE(SC_TryToken("THING"));
  EXPECT_FALSE(SC_TryToken("thing"));  // quotes are part of the token
  // The pushed-back token remains the current one for comparing.
  EXPECT_TRUE(SC_TokenIs("\"THING\""));
  EXPECT_TRUE(SC_NextToken());  // the pushed-back quoted token
  EXPECT_EQ(SC_TokenText(), "\"thing\"");
  // At the end nothing is pushed back.
  EXPECT_FALSE(SC_TryToken("x"));
  EXPECT_FALSE(SC_NextToken());
  SC_Close();
}

TEST(ScriptScanner, MarkAndRewind) {
  std::string text = "a\nb\nc";
  SC_Open(text.data(), text.size());
  SC_SetCSyntax(true);
  ASSERT_TRUE(SC_NextToken());
  SC_Mark();
  EXPECT_TRUE(SC_NextToken());
  EXPECT_FALSE(SC_TryToken("x"));  // c pushed back
  // Pushing c back does not turn the line back: it stays at 3, where c was read.
  EXPECT_EQ(SC_Line(), 3);
  SC_Rewind();  // forgets the pushed-back c and returns before b
  EXPECT_EQ(SC_Line(), 1);
  ASSERT_TRUE(SC_NextToken());
  EXPECT_EQ(SC_TokenText(), "b");
  ASSERT_TRUE(SC_NextToken());
  EXPECT_EQ(SC_TokenText(), "c");
  EXPECT_FALSE(SC_NextToken());
  SC_Rewind();  // the mark survives reads, and rewinding clears atEnd
  EXPECT_FALSE(SC_AtEnd());
  ASSERT_TRUE(SC_NextToken());
  EXPECT_EQ(SC_TokenText(), "b");
  SC_Close();
}

TEST(ScriptScanner, MarkAtTheEndClearsTheMark) {
  std::string text = "a b";
  SC_Open(text.data(), text.size());
  SC_Mark();
  SC_NextToken();
  SC_NextToken();
  EXPECT_FALSE(SC_NextToken());
  // Had this call left the mark from the start in place, the rewind would go back before a and the
  // end flag would be cleared.
  SC_Mark();
  SC_Rewind();
  EXPECT_TRUE(SC_AtEnd());
  EXPECT_FALSE(SC_NextToken());
  SC_Close();
}

// Runs `body` expecting SC_Fail; returns what it printed.
template <class Body>
std::string FailureOutput(Body body) {
  testing::internal::CaptureStdout();
  bool threw = false;
  try {
    body();
  } catch (const ScriptError&) {
    threw = true;
  }
  std::string out = testing::internal::GetCapturedStdout();
  // Checked only once the capture has ended, so that a failure message of the test itself is not
  // swallowed with the output.
  EXPECT_TRUE(threw);
  // The throw leaves the scanner open, so it is closed here for each caller. Closing one that is
  // already closed is allowed, as ReadingBeforeOpenFails does.
  SC_Close();
  return out;
}

TEST(ScriptScanner, FailuresPrintTheLineAndThrow) {
  std::string text = "x\n\ny";
  // Each body opens the text anew, since FailureOutput closes the scanner after every failure.
  auto open = [&] {
    SC_Open(text.data(), text.size());
    SC_SetCSyntax(true);
  };
  EXPECT_EQ(FailureOutput([&] {
              open();
              SC_MustMatch("=");
            }),
            "Script error, line 1:\nExpected '=', got 'x'.\n");
  EXPECT_EQ(FailureOutput([&] {
              open();
              SC_NextToken();
              SC_NextToken();
              SC_MustGetToken();
            }),
            "Script error, line 3:\nMissing string (unexpected end of file).\n");
  EXPECT_EQ(FailureOutput([&] {
              open();
              SC_Fail();
            }),
            "Script error, line 1:\nBad syntax.\n");
  // The message is cut to fit 2048 characters with its terminator.
  std::string longText(5000, 'z');
  std::string out = FailureOutput([&] {
    open();
    SC_Fail("%s", longText.c_str());
  });
  // The limit covers the message alone: the line header and the final line feed come on top of the
  // 2047 characters.
  EXPECT_EQ(out, "Script error, line 1:\n" + std::string(2047, 'z') + "\n");
}

TEST(ScriptScanner, ReadingBeforeOpenFails) {
  // The scanner's state is shared by all tests in the program, so it is closed first in case an
  // earlier test left it open.
  SC_Close();
  EXPECT_EQ(FailureOutput([] { SC_NextToken(); }), "SC_ call before SC_Open().\n");
  EXPECT_EQ(FailureOutput([] { SC_Mark(); }), "SC_ call before SC_Open().\n");
}

}  // namespace
}  // namespace brennic
