// Bytes as the hex a failing test shows and the input recorder writes:
// "1b5b41" for ESC [ A.
#pragma once
#include <stdio.h>

#include <string>

namespace ta::test {

inline std::string hex(const std::string& bytes) {
  std::string s;
  char two[3];
  for (unsigned char c : bytes) {
    snprintf(two, sizeof two, "%02x", c);
    s += two;
  }
  return s;
}

}  // namespace ta::test
