// The script scanner's single process-wide state and its operations. The
// text is read in place and the token lives in a fixed buffer, so scanning
// allocates nothing.
#include "udmf/script_scanner.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/text.h"
#include "udmf/script_error.h"

namespace brennic {
namespace {

struct ScannerState {
  bool open = false;
  const uint8_t* text = nullptr;
  const uint8_t* end = nullptr;
  const uint8_t* pos = nullptr;
  int32_t line = 1;
  char tokenText[kMaxTokenLength + 1] = {};
  size_t tokenLength = 0;
  int32_t tokenNumber = 0;
  double tokenFloat = 0;
  bool atEnd = false;
  bool pushedBack = false;
  bool cSyntax = false;
  const uint8_t* markPos = nullptr;
  int32_t markLine = 0;
};

ScannerState sc;

// kEnds*: the byte may end a word in that syntax (a "/" only when a comment
// follows it in plain syntax).
enum : uint8_t { kWhite = 1, kSpecialC = 2, kSpecialPlain = 4, kEndsC = 8, kEndsPlain = 16 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  // Read as a signed char, every byte up to 32 is white space: 0x80..0xFF too.
  for (int b = 0; b < 256; ++b)
    if (b <= 0x20 || b >= 0x80) classes[size_t(b)] |= kWhite;
  for (const char* p = "`~!@#$%^&*(){}[]/=?+|;:<>,"; *p; ++p) classes[uint8_t(*p)] |= kSpecialC;
  for (const char* p = "{}|="; *p; ++p) classes[uint8_t(*p)] |= kSpecialPlain;
  for (uint8_t& c : classes) {
    if (c & (kWhite | kSpecialC)) c |= kEndsC;
    if (c & (kWhite | kSpecialPlain)) c |= kEndsPlain;
  }
  classes[';'] |= kEndsPlain;
  classes['/'] |= kEndsPlain;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool IsWhite(uint8_t b) { return kClasses[b] & kWhite; }
bool IsSpecial(uint8_t b) { return kClasses[b] & (sc.cSyntax ? kSpecialC : kSpecialPlain); }

// A "/" that opens a comment needs a second byte after it.
bool AtCommentSlash(const uint8_t* p, uint8_t second) {
  return p[0] == '/' && p + 1 < sc.end && p[1] == second;
}

void RequireOpen() {
  if (sc.open) return;
  ConsolePrintf("SC_ call before SC_Open().\n");
  ConsoleFlush();
  throw ScriptError("SC_ call before SC_Open().");
}

void CountLines(const uint8_t* from, const uint8_t* to) {
  for (const uint8_t* p = from; p < to; ++p)
    if (*p == '\n') ++sc.line;
}

// Moves to the first byte of the next token; false when the text ends first.
bool SkipToToken() {
  for (;;) {
    while (sc.pos < sc.end && IsWhite(*sc.pos)) {
      if (*sc.pos == '\n') ++sc.line;
      ++sc.pos;
    }
    if (sc.pos >= sc.end) return false;
    if ((*sc.pos == ';' && !sc.cSyntax) || AtCommentSlash(sc.pos, '/')) {
      auto lf = static_cast<const uint8_t*>(std::memchr(sc.pos, '\n', size_t(sc.end - sc.pos)));
      if (!lf) {
        sc.pos = sc.end;
        return false;
      }
      sc.pos = lf + 1;
      ++sc.line;
      continue;
    }
    if (AtCommentSlash(sc.pos, '*')) {
      // The search starts at the opening slash, so "/*/" is already closed.
      const uint8_t* p = sc.pos;
      while (p + 1 < sc.end && !(p[0] == '*' && p[1] == '/')) ++p;
      if (p + 1 >= sc.end) {
        CountLines(sc.pos, sc.end);
        sc.pos = sc.end;
        return false;
      }
      CountLines(sc.pos, p);
      sc.pos = p + 2;
      continue;
    }
    return true;
  }
}

// A quoted token keeps its quotes and its escapes as written. A string too
// long for the token is cut (the cut token still ends with a quote) and the
// rest of it, up to its closing quote, is skipped.
void ReadQuoted() {
  constexpr size_t kContentEnd = kMaxTokenLength - 1;  // room left for the closing quote
  char* out = sc.tokenText;
  size_t n = 0;
  bool cut = false;  // once something did not fit, nothing more is copied
  out[n++] = '"';
  ++sc.pos;
  while (sc.pos < sc.end && *sc.pos != '"') {
    uint8_t b = *sc.pos;
    size_t take = b == '\\' && sc.pos + 1 < sc.end ? 2 : 1;
    if (b >= 0x20 && !cut) {
      cut = n + take > kContentEnd;
      if (!cut) {
        std::memcpy(out + n, sc.pos, take);
        n += take;
      }
    }
    sc.pos += take;
  }
  if (sc.pos < sc.end) ++sc.pos;
  out[n++] = '"';
  out[n] = 0;
  sc.tokenLength = n;
}

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// A "+" that begins a number, before a digit or a point and a digit. UDMF
// allows the sign although the C-like syntax counts "+" as special.
bool SignStartsNumber(const uint8_t* p) {
  if (p + 1 >= sc.end) return false;
  if (IsDigit(p[1])) return true;
  return p[1] == '.' && p + 2 < sc.end && IsDigit(p[2]);
}

// Whether the word so far is a decimal mantissa followed by its exponent
// letter, as in 1e or -2.5E, so that a "+" and a digit after it go on with
// the number.
bool AtExponentSign(const char* word, size_t n) {
  if (n < 2 || (word[n - 1] != 'e' && word[n - 1] != 'E')) return false;
  size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < n - 1; ++i) {
    if (IsDigit(uint8_t(word[i])))
      digits = true;
    else if (word[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

void ReadWord() {
  const uint8_t ends = sc.cSyntax ? kEndsC : kEndsPlain;
  char* out = sc.tokenText;
  size_t n = 0;
  while (sc.pos < sc.end && n < kMaxTokenLength) {
    uint8_t b = *sc.pos;
    bool numberSign =
        b == '+' && (n == 0 ? SignStartsNumber(sc.pos)
                            : AtExponentSign(out, n) && sc.pos + 1 < sc.end && IsDigit(sc.pos[1]));
    if ((kClasses[b] & ends) && !numberSign &&
        (b != '/' || sc.cSyntax || AtCommentSlash(sc.pos, '/') || AtCommentSlash(sc.pos, '*')))
      break;
    out[n++] = char(b);
    ++sc.pos;
  }
  out[n] = 0;
  sc.tokenLength = n;
}

// Most values are short decimal integers; those convert exactly (below 2^53)
// without strtod, to the same double strtod would give.
bool ConvertShortInteger(const char* text, size_t length, double& value) {
  size_t i = text[0] == '-' ? 1 : 0;
  if (length <= i || length - i > 15) return false;
  int64_t v = 0;
  for (size_t k = i; k < length; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    v = v * 10 + (text[k] - '0');
  }
  value = i ? -double(v) : double(v);
  return true;
}

}  // namespace

int32_t TruncateToInt32(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return int32_t(value);
  return INT32_MIN;
}

void SC_Open(const void* buffer, size_t length) {
  sc.text = sc.pos = static_cast<const uint8_t*>(buffer);
  sc.end = sc.text + length;
  sc.line = 1;
  sc.atEnd = sc.pushedBack = sc.cSyntax = false;
  sc.markPos = nullptr;
  sc.tokenText[0] = 0;
  sc.tokenLength = 0;
  sc.open = true;
}

void SC_Close() {
  if (!sc.open) return;
  sc.text = sc.end = sc.pos = sc.markPos = nullptr;
  sc.open = false;
}

void SC_SetCSyntax(bool on) { sc.cSyntax = on; }

bool SC_NextToken() {
  RequireOpen();
  if (sc.pushedBack) {
    sc.pushedBack = false;
    return true;
  }
  if (sc.pos >= sc.end || !SkipToToken()) {
    sc.atEnd = true;
    return false;
  }
  uint8_t c = *sc.pos;
  if (c == '"') {
    ReadQuoted();
  } else if (IsSpecial(c) && !(c == '+' && SignStartsNumber(sc.pos))) {
    sc.tokenText[0] = char(c);
    sc.tokenText[1] = 0;
    sc.tokenLength = 1;
    ++sc.pos;
  } else {
    ReadWord();
  }
  return true;
}

void SC_MustGetToken() {
  if (!SC_NextToken()) SC_Fail("Missing string (unexpected end of file).");
}

void SC_MustMatch(const char* text) {
  SC_MustGetToken();
  if (!SC_TokenIs(text)) SC_Fail("Expected '%s', got '%s'.", text, sc.tokenText);
}

bool SC_TryToken(std::string_view text) {
  if (!SC_NextToken()) return false;
  if (SC_TokenIs(text)) return true;
  sc.pushedBack = true;
  return false;
}

bool SC_TokenIs(std::string_view text) { return EqualsNoCase(SC_TokenText(), text); }

bool SC_TryNumber() {
  if (!SC_NextToken()) return false;
  double value;
  char* stop = sc.tokenText + sc.tokenLength;
  if (!ConvertShortInteger(sc.tokenText, sc.tokenLength, value))
    value = std::strtod(sc.tokenText, &stop);
  sc.tokenFloat = value;
  sc.tokenNumber = TruncateToInt32(value);
  if (stop != sc.tokenText + sc.tokenLength) {
    sc.pushedBack = true;
    return false;
  }
  return true;
}

void SC_Mark() {
  RequireOpen();
  if (sc.atEnd) {
    sc.markPos = nullptr;
    return;
  }
  sc.markPos = sc.pos;
  sc.markLine = sc.line;
}

void SC_Rewind() {
  if (!sc.markPos) return;
  sc.pos = sc.markPos;
  sc.line = sc.markLine;
  sc.atEnd = false;
  sc.pushedBack = false;
}

namespace {

[[noreturn]] void ReportScriptError(const char* message) {
  ConsolePrintf("Script error, line %d:\n%s\n", sc.line, message);
  ConsoleFlush();
  throw ScriptError(message);
}

}  // namespace

void SC_Fail() { ReportScriptError("Bad syntax."); }

void SC_Fail(const char* format, ...) {
  if (!format) ReportScriptError("Bad syntax.");
  char message[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ReportScriptError(message);
}

std::string_view SC_TokenText() { return {sc.tokenText, sc.tokenLength}; }
int32_t SC_TokenNumber() { return sc.tokenNumber; }
double SC_TokenFloat() { return sc.tokenFloat; }
void SC_SetTokenNumbers(int32_t number, double value) {
  sc.tokenNumber = number;
  sc.tokenFloat = value;
}
int32_t SC_Line() { return sc.line; }
bool SC_AtEnd() { return sc.atEnd; }

}  // namespace brennic
