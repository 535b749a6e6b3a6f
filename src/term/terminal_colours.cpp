/*
 * Writes PC colours as SGR parameters and holds the palette that the 24-bit form and outside
 * callers both read. The mode chosen from the environment's text decides the form: palette
 * components in decimal, or a code computed from the ANSI number. Colour numbers are masked to
 * four bits, so 16 reads as 0.
 */
#include "term/terminal_colours.h"

#include <string.h>

namespace ta::term {

namespace {

// The colour adapter's palette; colour 6 is brown, not dark yellow.
constexpr Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void appendRgb(std::string& out, const char* lead, int pcColour) {
  const Rgb c = kPalette[pcColour & 15];
  out += lead;
  out += std::to_string(c.red);
  out += ';';
  out += std::to_string(c.green);
  out += ';';
  // No separator follows the last component, so the caller adds its own: colour 6 as foreground
  // gives 38;2;170;85;0.
  out += std::to_string(c.blue);
}

}  // namespace

ColourMode colourModeFromEnvironment(const char* colorterm) {
  // The null test must come first, since strcmp needs a real string; the match is exact, case
  // included.
  if (colorterm != nullptr &&
      (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
    return ColourMode::kTrueColour;
  return ColourMode::kAnsi16;
}

Rgb pcPaletteRgb(int colour) {
  return kPalette[colour & 15];
}

int ansiIndexOf(int pcColour) {
  const int c = pcColour & 15;
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2) | (c & 8);
}

void appendForeground(std::string& out, int pcColour, ColourMode mode) {
  if (mode == ColourMode::kTrueColour) {
    appendRgb(out, "38;2;", pcColour);
    return;
  }
  const int ansi = ansiIndexOf(pcColour);
  out += std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
}

void appendBackground(std::string& out, int pcColour, ColourMode mode) {
  if (mode == ColourMode::kTrueColour) {
    appendRgb(out, "48;2;", pcColour);
    return;
  }
  const int ansi = ansiIndexOf(pcColour);
  // Bright backgrounds start at 100: PC 9 is ANSI 12, so 104.
  out += std::to_string(ansi < 8 ? 40 + ansi : 100 + ansi - 8);
}

}  // namespace ta::term
