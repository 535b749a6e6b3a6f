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

// The layouts of the two templates, into a buffer of at least `width` bytes.
Text formatNumeric(int width, int16_t value, char* out) {
  width = clampWidth(width);
  // The decimal form goes in from the right and stops at the left edge, so
  // a value too wide keeps its rightmost characters. One pass, digits then
  // the sign then blanks: the fields are a few columns wide, too short to be
  // worth a separate fill.
  uint16_t v = static_cast<uint16_t>(value < 0 ? -value : value);
  bool signDue = value < 0;
  for (int at = width - 1; at >= 0; --at) {
    if (v != 0 || at == width - 1) {
      out[at] = static_cast<char>('0' + v % 10);
      v = static_cast<uint16_t>(v / 10);
    } else if (signDue) {
      out[at] = '-';
      signDue = false;
    } else {
      out[at] = ' ';
    }
  }
  return Text(out, static_cast<uint8_t>(width));
}

Text formatString(int width, Text text, char* out) {
  width = clampWidth(width);
  const int kept = text.length < width ? text.length : width;
  for (int i = 0; i < kept; ++i) out[i] = text.bytes[i];
  for (int i = kept; i < width; ++i) out[i] = ' ';
  return Text(out, static_cast<uint8_t>(width));
}

}  // namespace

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
  width = clampWidth(width);
  // A text that fills the field already is its own field: nothing to pad.
  if (text.length >= width) {
    printField(Text(text.bytes, static_cast<uint8_t>(width)));
    return;
  }
  char buffer[kMaxFieldWidth];
  printField(formatString(width, text, buffer));
}

int16_t centredColumn(int length) {
  const int16_t column = roundToInteger(halfOf(80 - length));
  // Only a text wider than the row could give less; it starts at the edge.
  return column < 1 ? int16_t{1} : column;
}

}  // namespace ta
