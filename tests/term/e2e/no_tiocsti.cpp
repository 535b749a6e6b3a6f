// no_tiocsti PROGRAM [ARG...]: runs the program where the system refuses
// to let it put bytes into the terminal's input, as Linux does with
// dev.tty.legacy_tiocsti = 0 for a user without CAP_SYS_ADMIN: every
// TIOCSTI fails with EIO.
#include <sys/ioctl.h>

#include "refuse_ioctl.h"

int main(int argc, char** argv) {
  return ta::test::runRefusing(TIOCSTI, "no_tiocsti", argc, argv);
}
