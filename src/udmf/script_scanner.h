// The script scanner: splits a text held in memory into tokens for the
// TEXTMAP reader. It keeps one process-wide state, so one text at a time is
// scanned. Every error is reported through SC_Fail, which prints the report
// and throws ScriptError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brennic {

// The longest token; a longer word is cut and its remainder starts the next token.
inline constexpr size_t kMaxTokenLength = 4095;

// The caller keeps the bytes alive until SC_Close.
void SC_Open(const void* buffer, size_t length);
void SC_Close();
void SC_SetCSyntax(bool on);

bool SC_NextToken();
void SC_MustGetToken();
void SC_MustMatch(const char* text);
bool SC_TryToken(std::string_view text);
bool SC_TokenIs(std::string_view text);
bool SC_TryNumber();
void SC_Mark();
void SC_Rewind();

[[noreturn]] void SC_Fail();
[[noreturn]] void SC_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The current token (without its terminator) and the results of the last
// numeric conversion.
std::string_view SC_TokenText();
int32_t SC_TokenNumber();
double SC_TokenFloat();
void SC_SetTokenNumbers(int32_t number, double value);
int32_t SC_Line();
bool SC_AtEnd();

// Truncation toward zero; values whose truncation does not fit in 32 bits,
// and NaN, give -2147483648.
int32_t TruncateToInt32(double value);

}  // namespace brennic
