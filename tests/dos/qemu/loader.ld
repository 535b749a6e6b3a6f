/* LOADER.BIN: the boot sector first, as the BIOS loads it at 0000:7C00, then
   the rest of the loader, which the boot sector reads in behind it. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x7C00;
  .boot : {
    KEEP(*(.text.boot))
  }
  .text : {
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
  }
  __loader_end = .;
  __loader_sectors = (__loader_end - 0x7C00 + 511) / 512;
  /DISCARD/ : {
    *(.note .note.*)
    *(.comment)
    *(.eh_frame)
  }
  ASSERT(SIZEOF(.boot) == 512, "the boot sector is not one sector")
}
