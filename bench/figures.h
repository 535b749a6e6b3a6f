// The benchmarks' summary lines, one per figure, which scripts/bench
// gathers into its table:
//   figure: <name> | <value> | <target> | met
//   figure: <name> | <value> | <target> | MISSED (<how far>)
#pragma once
#include <stdio.h>

#include <string>

namespace ta::bench {

inline void printFigure(const std::string& name, const std::string& value,
                        const std::string& target, bool met, const std::string& shortBy = "") {
  printf("figure: %s | %s | %s | %s\n", name.c_str(), value.c_str(), target.c_str(),
         met ? "met" : ("MISSED" + (shortBy.empty() ? "" : " (" + shortBy + ")")).c_str());
  fflush(stdout);
}

// A figure with no target, recorded for comparison.
inline void printMeasured(const std::string& name, const std::string& value) {
  printf("figure: %s | %s | (measured only) | -\n", name.c_str(), value.c_str());
  fflush(stdout);
}

inline std::string formatted(const char* format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace ta::bench
