#include "display/fields.h"

#include "platform/platform.h"
#include "platform/rounding.h"

namespace ta {

namespace {
int clampWidth(int width) {
  if (width < 0) return 0;
  if (width > kMaxFieldWidth) return kMaxFieldWidth;
  return width;
}
}  // namespace

Text formatNumeric(int width, int16_t value, char* out) {
  width = clampWidth(width);
  // The decimal form, built from the right; 6 characters hold -32768.
  char digits[6];
  int n = 0;
  int32_t v = value < 0 ? -static_cast<int32_t>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) digits[n++] = '-';

  for (int i = 0; i < width; ++i) {
    const int fromRight = width - 1 - i;
    out[i] = fromRight < n ? digits[fromRight] : ' ';
  }
  return Text(out, static_cast<uint8_t>(width));
}

Text formatString(int width, Text text, char* out) {
  width = clampWidth(width);
  for (int i = 0; i < width; ++i) out[i] = i < text.length ? text.bytes[i] : ' ';
  return Text(out, static_cast<uint8_t>(width));
}

Text formatHex(uint16_t value, char out[4]) {
  char digits[4];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value & 0x0F];
    value = static_cast<uint16_t>(value >> 4);
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return Text(out, static_cast<uint8_t>(n));
}

void numericField(int width, int16_t value) {
  char buffer[kMaxFieldWidth];
  printField(formatNumeric(width, value, buffer));
}

void stringField(int width, Text text) {
  char buffer[kMaxFieldWidth];
  printField(formatString(width, text, buffer));
}

int16_t centredColumn(int length) {
  const int16_t column = roundToInteger(halfOf(80 - length));
  // Only a text wider than the row could give less; it starts at the edge.
  return column < 1 ? int16_t{1} : column;
}

}  // namespace ta
