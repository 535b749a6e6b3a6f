#include "sim/typed_character.h"

#include "sim/code_page_437.h"

namespace ta::sim {

namespace {

// Characters code page 437 has only as the glyphs of control codes (§ and
// ¶), and the accents of dead keys it lacks, as KEYB stores them.
constexpr struct {
  uint16_t codePoint;
  uint8_t character;
} kStandIns[] = {{0x00A7, 0x15}, {0x00B6, 0x14}, {0x00B4, '\''}, {0x00A8, '"'}};

// The letters A-Z and a-z that Unicode composes with one of the accents of
// the dead keys into a character code page 437 lacks, by accent (as a dead
// key's accent stores).
constexpr struct {
  uint8_t accent;
  const char* letters;
  uint16_t composed[28];
} kAccented[] = {
    {'\'',
     "cgklmnprswyzACGIKLMNOPRSUWYZ",
     {0x0107, 0x01F5, 0x1E31, 0x013A, 0x1E3F, 0x0144, 0x1E55, 0x0155, 0x015B, 0x1E83,
      0x00FD, 0x017A, 0x00C1, 0x0106, 0x01F4, 0x00CD, 0x1E30, 0x0139, 0x1E3E, 0x0143,
      0x00D3, 0x1E54, 0x0154, 0x015A, 0x00DA, 0x1E82, 0x00DD, 0x0179}},
    {'`',
     "nwyAEINOUWY",
     {0x01F9, 0x1E81, 0x1EF3, 0x00C0, 0x00C8, 0x00CC, 0x01F8, 0x00D2, 0x00D9, 0x1E80, 0x1EF2}},
    {'^', "cghjswyzACEGHIJOSUWYZ", {0x0109, 0x011D, 0x0125, 0x0135, 0x015D, 0x0175, 0x0177,
                                    0x1E91, 0x00C2, 0x0108, 0x00CA, 0x011C, 0x0124, 0x00CE,
                                    0x0134, 0x00D4, 0x015C, 0x00DB, 0x0174, 0x0176, 0x1E90}},
    {'"',
     "htwxEHIWXY",
     {0x1E27, 0x1E97, 0x1E85, 0x1E8D, 0x00CB, 0x1E26, 0x00CF, 0x1E84, 0x1E8C, 0x0178}},
    {'~',
     "aeiouvyAEIOUVY",
     {0x00E3, 0x1EBD, 0x0129, 0x00F5, 0x0169, 0x1E7D, 0x1EF9, 0x00C3, 0x1EBC, 0x0128, 0x00D5,
      0x0168, 0x1E7C, 0x1EF8}},
};

TypedCharacter character(uint8_t c, uint8_t accent = 0) {
  return TypedCharacter{TypedCharacter::Kind::kCharacter, c, accent};
}

}  // namespace

TypedCharacter typedFromUnicode(uint32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return character(static_cast<uint8_t>(codePoint));
  for (int c = 0x80; c < 0xFF; ++c)
    if (codePointOf(static_cast<uint8_t>(c)) == codePoint)
      return character(static_cast<uint8_t>(c));
  for (const auto& s : kStandIns)
    if (s.codePoint == codePoint) return character(s.character);
  for (const auto& a : kAccented)
    for (int i = 0; a.letters[i] != 0; ++i)
      if (a.composed[i] == codePoint)
        return character(static_cast<uint8_t>(a.letters[i]), a.accent);
  return TypedCharacter{};
}

}  // namespace ta::sim
