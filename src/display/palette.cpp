#include "display/palette.h"

namespace ta {

Palette palette = kDefaultPalette;

}  // namespace ta
