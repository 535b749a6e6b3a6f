// The colour adapter: cells at B800:0000, the switches through INT 10h.
#pragma once
#include <stdint.h>

#include "platform/video_hardware.h"

namespace ta::dos {

class DosVideo final : public VideoHardware {
 public:
  // Notes the mode and cursor shape the program found, for the end.
  void rememberStartState();
  // The mode the program found, if it had to change it, and its cursor
  // shape. Setting a mode clears the screen, so only when needed.
  void restoreStartState();

  Cell readCell(int index) override;
  void writeCell(int index, Cell cell) override;
  void setBorder(uint8_t color) override;
  void setCursorVisible(bool visible) override;
  void placeCursor(int row, int column) override;
  bool selectColorTextMode() override;

 private:
  uint8_t startMode_ = 3;
  uint16_t startCursorShape_ = 0x0607;
  bool modeChanged_ = false;
};

}  // namespace ta::dos
