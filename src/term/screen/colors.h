// The PC's sixteen text colours on a terminal: by number onto the ANSI
// colours, or as the exact palette in 24-bit colour.
#pragma once
#include <stdint.h>

#include <string>

namespace ta::term {

enum class ColorMode : uint8_t { kAnsi16, kTrueColor };

// 24-bit colour only where the terminal says it has it.
ColorMode colorModeFromEnvironment(const char* colorterm);

// The ANSI colour number 0-15 for a PC colour 0-15. The PC counts its bits
// blue, green, red; ANSI counts red, green, blue; intensity is the top bit
// in both.
int ansiIndexOf(int pcColor);

// Appends the SGR parameters (no CSI, no 'm') for a foreground or background.
void appendForeground(std::string& out, int pcColor, ColorMode mode);
void appendBackground(std::string& out, int pcColor, ColorMode mode);

}  // namespace ta::term
