/*
 * Parses number fields from the front of a string view. SkipHeaderSpace strips leading whitespace;
 * TakeUnsigned and TakeFloat each consume one number and shorten the view only on success;
 * ScanTwoUnsigned and ScanOneFloat chain them so that only a whole line matches.
 */
#include "ut/image/header_fields.h"

#include <charconv>

void SkipHeaderSpace(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && IsHeaderSpace(static_cast<unsigned char>(text[i]))) ++i;
  text.remove_prefix(i);
}

bool TakeUnsigned(std::string_view& text, uint32_t* value) {
  size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  const size_t digits = i;
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked on each digit, so v never exceeds 4294967295 x 10 + 9 and stays within 64 bits;
    // "4294967296" fails here.
    if (v > UINT32_MAX) return false;  // refused, not wrapped
  }
  // A lone "+", or no digit at all, leaves i equal to digits.
  if (i == digits) return false;
  *value = static_cast<uint32_t>(v);
  text.remove_prefix(i);
  return true;
}

bool TakeFloat(std::string_view& text, float* value) {
  std::string_view rest = text;
  // from_chars takes a minus sign but not a plus.
  if (rest.size() > 1 && rest[0] == '+' && rest[1] != '-' && rest[1] != '+') rest.remove_prefix(1);
  float v = 0.0f;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone there; the nearest float is infinity or (nearly) zero.
    double wide = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), wide);
    if (result.ec != std::errc()) return false;
    v = static_cast<float>(wide);
    end = result.ptr;
    error = std::errc();
  }
  if (error != std::errc() || end == rest.data()) return false;
  *value = v;
  // Measured from text rather than rest, so a skipped plus sign is removed as well.
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool ScanTwoUnsigned(std::string_view line, uint32_t* first, uint32_t* second) {
  uint32_t a, b;
  SkipHeaderSpace(line);
  if (!TakeUnsigned(line, &a)) return false;
  SkipHeaderSpace(line);
  if (!TakeUnsigned(line, &b)) return false;
  SkipHeaderSpace(line);
  // Any text after the second number rejects the line, and the outputs are written only on
  // success.
  if (!line.empty()) return false;
  *first = a;
  *second = b;
  return true;
}

bool ScanOneFloat(std::string_view line, float* value) {
  float v;
  SkipHeaderSpace(line);
  if (!TakeFloat(line, &v)) return false;
  SkipHeaderSpace(line);
  if (!line.empty()) return false;
  *value = v;
  return true;
}
