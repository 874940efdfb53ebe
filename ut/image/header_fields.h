// Number fields of the text headers of the PPM, PFM and Radiance formats. Parsed here rather
// than with the C library's formatted input, whose "%u" wraps negative and oversized values and
// whose "%f" follows the locale: these parsers read digits and a point only, refuse what does
// not fit, and depend on no locale or thread state.
#pragma once

#include <cstdint>
#include <string_view>

// The whitespace of the "C" locale's isspace: blank, tab, line feed, vertical tab, form feed,
// carriage return.
inline bool IsHeaderSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads an unsigned decimal (an optional "+", then digits) at the start of `text` and removes
// it. False, with `text` unchanged, when there is no digit or the value exceeds 32 bits.
bool TakeUnsigned(std::string_view& text, uint32_t* value);

// Reads a decimal floating-point number (optional sign, digits with an optional point and
// exponent, or "inf"/"nan") at the start of `text` and removes it. False when there is none.
bool TakeFloat(std::string_view& text, float* value);

// Removes leading whitespace.
void SkipHeaderSpace(std::string_view& text);

// A line of exactly two unsigned numbers, with whitespace around and between them.
bool ScanTwoUnsigned(std::string_view line, uint32_t* first, uint32_t* second);

// A line of exactly one number, with whitespace around it.
bool ScanOneFloat(std::string_view line, float* value);
