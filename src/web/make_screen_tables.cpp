// Writes what the page needs to draw the simulated PC's screen, as a
// JavaScript module: the 8x16 glyph of each code page 437 byte, taken from
// GNU Unifont's unifont.hex by the code point the simulated PC's character
// set names for it; those code points, for text the page shows; and the RGB
// palette. Run by the build; its output is never edited by hand.
//
//   make_screen_tables <unifont.hex> <screen_tables.js>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sim/code_page_437.h"
#include "sim/rgb_palette.h"

namespace {

constexpr int kGlyphBytes = 16;  // one byte per row of 8 pixels, top row first

// Code point -> 32 hex digits, for the 8-pixel-wide glyphs only.
bool readUnifont(const char* path, std::map<unsigned, std::string>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string bits = line.substr(colon + 1);
    if (bits.size() != 2 * kGlyphBytes) continue;
    glyphs[std::stoul(line.substr(0, colon), nullptr, 16)] = bits;
  }
  return true;
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <unifont.hex> <screen_tables.js>\n", argv[0]);
    return 2;
  }
  std::map<unsigned, std::string> unifont;
  if (!readUnifont(argv[1], unifont)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::string glyphs;
  std::ostringstream codePoints;
  for (int b = 0; b < 256; ++b) {
    const unsigned cp = ta::sim::codePointOf(static_cast<uint8_t>(b));
    const auto found = unifont.find(cp);
    if (found == unifont.end()) {
      std::fprintf(stderr, "%s has no 8x16 glyph for U+%04X (byte %d)\n", argv[1], cp, b);
      return 1;
    }
    for (int row = 0; row < kGlyphBytes; ++row)
      glyphs += static_cast<char>(std::stoi(found->second.substr(2 * row, 2), nullptr, 16));
    codePoints << (b == 0 ? "" : b % 16 == 0 ? ",\n  " : ", ") << cp;
  }
  std::ostringstream palette;
  for (int c = 0; c < 16; ++c) {
    const ta::sim::Rgb rgb = ta::sim::kRgbPalette[c];
    palette << (c == 0       ? ""
                : c % 4 == 0 ? ",\n  "
                             : ", ")
            << '[' << int(rgb.red) << ", " << int(rgb.green) << ", " << int(rgb.blue) << ']';
  }

  std::ofstream out(argv[2]);
  out << "// Made by the build (src/web/make_screen_tables.cpp) from the glyphs of\n"
         "// GNU Unifont (unifont.hex of Debian's package unifont: GNU GPL version 2\n"
         "// or later, with upstream's font embedding exception, or the SIL Open Font\n"
         "// License 1.1) and the simulated PC's code page 437 and palette.\n"
         "// Not to be edited.\n"
         "\n"
         "// 256 glyphs of 16 rows, one byte a row, the leftmost pixel in the top bit.\n"
         "export const glyphs = Uint8Array.from(atob('"
      << base64(glyphs)
      << "'), (c) => c.charCodeAt(0));\n"
         "\n"
         "// The Unicode character that looks like each byte's glyph.\n"
         "export const codePoints = [\n  "
      << codePoints.str()
      << ",\n];\n"
         "\n"
         "// The sixteen colours as [red, green, blue].\n"
         "export const palette = [\n  "
      << palette.str() << ",\n];\n";
  return out ? 0 : 1;
}
