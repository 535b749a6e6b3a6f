#include "platform/video_hardware.h"

namespace ta {

void writeCellByCell(VideoHardware& hardware, int index, const char* characters, int count,
                     uint8_t attribute) {
  for (int i = 0; i < count; ++i)
    hardware.writeCell(index + i, Cell{static_cast<uint8_t>(characters[i]), attribute});
}

}  // namespace ta
