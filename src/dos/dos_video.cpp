#include "dos/dos_video.h"

#include "dos/real_mode.h"
#include "dos/test_probe.h"

namespace ta::dos {

namespace {
constexpr uint16_t kColorTextSegment = 0xB800;
constexpr uint8_t kColorText80x25 = 3;
constexpr uint16_t kHiddenCursor = 0x2000;  // start line with bit 5: no cursor
}  // namespace

void DosVideo::rememberStartState() {
  startMode_ = currentVideoMode().mode;
  startCursorShape_ = currentCursor().shape;
}

void DosVideo::restoreStartState() {
  if (modeChanged_) int10(startMode_);
  int10(0x0100, 0, startCursorShape_);
}

Cell DosVideo::readCell(int index) {
  const uint16_t word = farReadWord(kColorTextSegment, static_cast<uint16_t>(index * 2));
  return Cell{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

void DosVideo::writeCell(int index, Cell cell) {
  farWriteWord(kColorTextSegment, static_cast<uint16_t>(index * 2),
               static_cast<uint16_t>(cell.character | (cell.attribute << 8)));
  probeScreenWrite();
}

void DosVideo::setBorder(uint8_t color) {
  int10(0x0B00, color);
  probeScreenWrite();
}

void DosVideo::setCursorVisible(bool visible) {
  int10(0x0100, 0, visible ? startCursorShape_ : kHiddenCursor);
}

void DosVideo::placeCursor(int row, int column) {
  int10(0x0200, 0, 0, static_cast<uint16_t>(((row - 1) << 8) | (column - 1)));
}

// 80x25 colour text is mode 3; a mode 3 with 43 or 50 rows needs setting
// again too. Page 0 is selected whatever happens, since it is the page the
// cells are written to.
bool DosVideo::selectColorTextMode() {
  const uint8_t rows = farReadByte(kBiosDataSegment, dataAreaOffset(kVideoRowsAddress));
  const bool change = currentVideoMode().mode != kColorText80x25 || (rows != 0 && rows != 24);
  if (change) {
    int10(kColorText80x25);
    modeChanged_ = true;
  }
  int10(0x0500);
  return change;
}

}  // namespace ta::dos
