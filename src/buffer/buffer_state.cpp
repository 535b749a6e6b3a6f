#include "buffer/buffer_state.h"

namespace ta {

BufferState bufferState;

}  // namespace ta
