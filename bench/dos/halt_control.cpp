// HALT.COM, the control of the idle benchmark: a program that does nothing
// but wait for the next interrupt in HLT, the least a waiting program can
// cost its machine. It first leaves HALTING.TXT, for a runner that sees
// the DOS directory, to say that it has started (under the loader, which
// has no file calls, the refused call says so on COM1).
#include "dos/dos_file.h"

extern "C" [[noreturn]] void dosMain() {
  ta::dos::writeWholeFile("HALTING.TXT", "", 0);
  for (;;) asm volatile("sti\n\thlt");
}
