// no_mode_changes PROGRAM [ARG...]: runs the program where the terminal
// refuses every change of its modes (tcsetattr's TCSETS fails with EIO),
// while they can still be read.
#include <sys/ioctl.h>

#include "refuse_ioctl.h"

int main(int argc, char** argv) {
  return ta::test::runRefusing(TCSETS, "no_mode_changes", argc, argv);
}
