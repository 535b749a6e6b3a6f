#include "decode/decode_state.h"

namespace ta {

DecodeState decodeState;

}  // namespace ta
