#include "buffer/buffer_model.h"
#include "decode/key_names.h"
#include "decode/slot_classification.h"
#include "platform/platform.h"

namespace ta {

namespace {
constexpr int16_t kAddressBase = 1024;
}

// The ranges follow the layout of code page 437.
Text standardDescription(uint8_t b) {
  Text d = "*** Error ***";
  if (b == 32) d = "Space";
  if (b > 32 && b < 48) d = "Punctuation";
  if (b > 47 && b < 58) d = "Numeric";
  if (b > 57 && b < 65) d = "Punctuation";
  if (b > 64 && b < 91) d = "Capital letter";
  if (b > 90 && b < 97) d = "Punctuation";
  if (b > 96 && b < 123) d = "Lower case ";
  if (b > 122 && b < 127) d = "Punctuation";
  if (b > 126 && b < 176) d = "Special char";
  if (b > 175 && b < 224) d = "Graphics char";
  if (b > 223 && b < 254) d = "Math symbol";
  if (b == 254) d = "Graphics char";
  if (b == 255) d = "Blank 'FF'";
  return d;
}

// Reads the slot afresh: a key stored since the window was drawn shows here
// first, judged against the pointers of the snapshot the refresh works from.
KeystrokeInfo decodeKeystroke(int slot) {
  const BufferPointers& p = bufferPointers;
  const int16_t off = slotOffset(slot);
  const int16_t rank = relativePosition[slot];

  KeystrokeInfo k;
  k.firstByte = readByte(static_cast<uint16_t>(off + kAddressBase));
  k.secondByte = readByte(static_cast<uint16_t>(off + kAddressBase + 1));
  k.glyph = glyphForByte(k.firstByte);

  if (k.firstByte > 31) k.keyType = "Standard";
  if (k.firstByte < 32) k.keyType = "Control";
  if (k.firstByte == 0) k.keyType = "Extended";

  k.description = "-- Undefined --";
  if (k.firstByte > 31) k.description = standardDescription(k.firstByte);
  if (k.firstByte > 0 && k.firstByte < 32) k.description = keyNames.controlNames[k.firstByte];
  if (k.firstByte == 0) k.description = extendedName(k.secondByte);

  k.status = rank > 0 ? Text("Queued") : Text("Inactive");

  k.comment = " ";
  if (p.head == off && p.count > 0) k.comment = "Head";
  if (p.last == off && p.count > 0) k.comment = "Last";
  if (p.tail == off) k.comment = "Tail";
  return k;
}

}  // namespace ta
