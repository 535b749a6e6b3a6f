// The colour roles of the live display, each a foreground on black.
#pragma once
#include <stdint.h>

namespace ta {

struct Palette {
  int16_t headColor;
  int16_t legendColor;
  int16_t lastColor;
  int16_t tailColor;
  int16_t messageColor;
  int16_t normalColor;
  int16_t alertColor;
  int16_t labelColor;
  int16_t titleColor;
  int16_t addressColor;
  int16_t valueColor;
};

constexpr Palette kDefaultPalette{
    /*headColor=*/10,   /*legendColor=*/10, /*lastColor=*/10,  /*tailColor=*/13,
    /*messageColor=*/7, /*normalColor=*/7,  /*alertColor=*/15, /*labelColor=*/2,
    /*titleColor=*/7,   /*addressColor=*/3, /*valueColor=*/14,
};

}  // namespace ta
