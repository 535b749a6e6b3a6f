#include "decode/keystroke_decoding.h"

#include "buffer/buffer_state.h"
#include "decode/key_names.h"
#include "decode/slot_classification.h"
#include "platform/platform.h"

namespace ta {

namespace {

struct DescriptionRange {
  uint8_t first;
  uint8_t last;
  Text description;
};

// The ranges follow the layout of code page 437.
constexpr DescriptionRange kStandardDescriptions[] = {
    {32, 32, "Space"},           {33, 47, "Punctuation"},    {48, 57, "Numeric"},
    {58, 64, "Punctuation"},     {65, 90, "Capital letter"}, {91, 96, "Punctuation"},
    {97, 122, "Lower case "},    {123, 126, "Punctuation"},  {127, 175, "Special char"},
    {176, 223, "Graphics char"}, {224, 253, "Math symbol"},  {254, 254, "Graphics char"},
    {255, 255, "Blank 'FF'"},
};

// Every printable byte has exactly one range, so the first that holds is the
// only one, and "*** Error ***" never shows.
constexpr bool rangesCoverOnce(uint8_t from, uint8_t to) {
  int next = from;
  for (const DescriptionRange& r : kStandardDescriptions) {
    if (r.first != next || r.last < r.first) return false;
    next = r.last + 1;
  }
  return next == to + 1;
}
static_assert(rangesCoverOnce(32, 255));

}  // namespace

Text standardDescription(uint8_t b) {
  for (const DescriptionRange& r : kStandardDescriptions)
    if (b >= r.first && b <= r.last) return r.description;
  return "*** Error ***";
}

KeystrokeInfo decodeKeystroke(int slot) {
  const BufferPointers& p = bufferState.pointers;
  const int16_t off = slotOffset(slot);
  const int16_t rank = bufferState.relativePosition[slot];

  KeystrokeInfo k;
  k.firstByte = readByte(addressOf(off));
  k.secondByte = readByte(addressOf(off + 1));
  k.glyph = glyphForSlot(k.firstByte, k.secondByte);
  // An enhanced BIOS's markers 0xE0 and 0xF0 make a key without character
  // as 0 does: the grey Up is the cursor key, not the character 224.
  const bool extended = isKeyWithoutCharacter(k.firstByte, k.secondByte);

  if (k.firstByte > 31) k.keyType = "Standard";
  if (k.firstByte < 32) k.keyType = "Control";
  if (extended) k.keyType = "Extended";

  k.description = kUndefinedName;
  if (k.firstByte > 31) k.description = standardDescription(k.firstByte);
  if (k.firstByte > 0 && k.firstByte < 32) k.description = keyNames.controlNames[k.firstByte];
  if (extended) k.description = keyWithoutCharacterName(k.firstByte, k.secondByte);

  k.status = rank > 0 ? Text("Queued") : Text("Inactive");

  k.comment = " ";
  if (p.head == off && p.count > 0) k.comment = "Head";
  if (p.last == off && p.count > 0) k.comment = "Last";
  if (p.tail == off) k.comment = "Tail";
  return k;
}

}  // namespace ta
