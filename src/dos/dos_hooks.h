// The rest of what the program needs of a real PC under DOS: the key read,
// the interrupt flag around the event state, and the way out.
#pragma once

#include "dos/dos_video.h"
#include "platform/platform.h"

namespace ta::dos {

class DosHooks final : public PlatformHooks {
 public:
  explicit DosHooks(DosVideo& video) : video_(video) {}

  // The keyboard interrupt is real here: nothing to let in.
  void atStepBoundary() override;
  KeyText readKey() override;
  bool takeCtrlBreakNotice() override;
  // Vectors, mode and cursor shape as they were, then INT 21h AH=4Ch.
  [[noreturn]] void endProgram(int status) override;
  void disableInterrupts() override;
  void enableInterrupts() override;

 private:
  DosVideo& video_;
};

}  // namespace ta::dos
