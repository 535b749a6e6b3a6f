// Halvings and centring are products with 0.5 rounded to an integer. The
// operands are whole numbers, so the product is whole or a half: it is kept
// exactly as a count of halves and no floating point is needed.
#pragma once
#include <stdint.h>

namespace ta {

struct Halves {
  int32_t count;  // the value times two
};

constexpr Halves halfOf(int32_t value) {
  return Halves{value};
}

// Nearest integer, halves away from zero: 32.5 -> 33, -2.5 -> -3.
constexpr int16_t roundToInteger(Halves value) {
  const int32_t h = value.count;
  return static_cast<int16_t>(h >= 0 ? (h + 1) / 2 : -((-h + 1) / 2));
}

}  // namespace ta
