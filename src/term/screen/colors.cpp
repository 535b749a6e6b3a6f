#include "term/screen/colors.h"

#include <string.h>

#include "sim/rgb_palette.h"

namespace ta::term {

namespace {

void appendRgb(std::string& out, const char* lead, int pcColor) {
  const ta::sim::Rgb c = ta::sim::kRgbPalette[pcColor & 15];
  out += lead;
  out += std::to_string(c.red);
  out += ';';
  out += std::to_string(c.green);
  out += ';';
  out += std::to_string(c.blue);
}

}  // namespace

ColorMode colorModeFromEnvironment(const char* colorterm) {
  if (colorterm != nullptr &&
      (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
    return ColorMode::kTrueColor;
  return ColorMode::kAnsi16;
}

int ansiIndexOf(int pcColor) {
  const int c = pcColor & 15;
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2) | (c & 8);
}

void appendForeground(std::string& out, int pcColor, ColorMode mode) {
  if (mode == ColorMode::kTrueColor) {
    appendRgb(out, "38;2;", pcColor);
    return;
  }
  const int ansi = ansiIndexOf(pcColor);
  out += std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
}

void appendBackground(std::string& out, int pcColor, ColorMode mode) {
  if (mode == ColorMode::kTrueColor) {
    appendRgb(out, "48;2;", pcColor);
    return;
  }
  const int ansi = ansiIndexOf(pcColor);
  out += std::to_string(ansi < 8 ? 40 + ansi : 100 + ansi - 8);
}

}  // namespace ta::term
