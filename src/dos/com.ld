/* A .COM program: one flat image loaded at offset 0x100 of its segment, with
   CS = DS = ES = SS. The stub comes first since DOS jumps to the first byte. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* What the stack needs below the top of the segment, where DOS puts SP. */
STACK_RESERVE = 0x1000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .data : {
    *(.data .data.*)
    *(.data.rel.ro .data.rel.ro.*)
  }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  __image_end = .;
  .bss (NOLOAD) : {
    . = ALIGN(4);
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame .eh_frame_hdr)
    *(.comment)
    *(.note .note.*)
    *(.fini_array .fini_array.*)
  }
  ASSERT(__bss_end + STACK_RESERVE <= 0x10000, "code, data and bss leave no room for the stack")
}
