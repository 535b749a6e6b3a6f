// LOADER.BIN: boots from the first sectors of a disk on a PC BIOS and runs
// the .COM behind it with only what TYPEAHD.COM asks of DOS: its PSP (the
// disk holds it, command tail and all, in the sector before the program)
// and INT 21h AH=25h, 35h, 40h and 4Ch. Everything it learns goes to COM1,
// one line each, every byte in hex:
//
//   START RING <36> VECTORS <16> CURSOR <2> MODE <1> SCREEN <2>
//   WRITE <handle> <the bytes written>
//   UNKNOWN <AX>                                  (a call it does not serve)
//   EXIT <status> RING <36> VECTORS <16> CURSOR <2> MODE <1> SCREEN <2>
//
// RING is 40:1A-40:3D (head, tail, the slots), VECTORS the far pointers of
// INT 9, 15h, 1Bh and 23h, CURSOR the column and row of page 0 (40:50),
// MODE the video mode (40:49), SCREEN a checksum of the 4000 bytes at
// B800:0000. After EXIT the processor waits in HLT for good, with
// interrupts on so that the machine's clock goes on (Bochs's debugger stops
// only on a time breakpoint, which a processor halted with interrupts off
// never reaches).
//
// With bit 0 of the options byte at 7C00h + 1F0h set, the loader's own
// INT 15h answers AH=C0h as a BIOS without the configuration table does, so
// the program cannot see the keyboard intercept.
        .code16
        .section .text.boot, "ax"

        .set    programSegment, 0x1000  // PSP at 1000:0000, the program at 1000:0100
        .set    programSectors, 40      // PSP and program: 20 KiB
        .set    com1, 0x3F8

        .globl  _start
_start:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $0x7C00, %sp
        sti
        cld
        movb    %dl, bootDrive
        call    setUpCom1
        // The rest of the loader, then the PSP and the program.
        movw    $loaderRead, %si
        call    readSectors
        movw    $programRead, %si
        call    readSectors
        jmp     main

// Extended read (INT 13h AH=42h) of the disk address packet at DS:SI.
readSectors:
        movb    $0x42, %ah
        movb    bootDrive, %dl
        int     $0x13
        jc      diskError
        ret
diskError:
        movw    $diskErrorText, %si
        call    putString
        jmp     halt

// COM1 as 8N1 at 115200 baud: the speed is anything to an emulated port,
// but the frame is not, and Bochs's starts at 5 data bits.
setUpCom1:
        movw    $com1 + 3, %dx          // line control: the divisor latch
        movb    $0x80, %al
        outb    %al, %dx
        movw    $com1, %dx              // divisor 1
        movb    $1, %al
        outb    %al, %dx
        incw    %dx
        movb    $0, %al
        outb    %al, %dx
        movw    $com1 + 3, %dx          // 8 data bits, no parity, 1 stop bit
        movb    $0x03, %al
        outb    %al, %dx
        ret

putChar:
        pushw   %dx
        pushw   %ax
        movw    $com1 + 5, %dx
1:      inb     %dx, %al
        testb   $0x20, %al              // transmitter holding register empty
        jz      1b
        popw    %ax
        movw    $com1, %dx
        outb    %al, %dx
        popw    %dx
        ret

// The zero-ended text at DS:SI.
putString:
        lodsb
        testb   %al, %al
        jz      1f
        call    putChar
        jmp     putString
1:      ret

        .balign 2
loaderRead:
        .byte   0x10, 0
        .word   __loader_sectors - 1, 0x7E00, 0
        .long   1, 0
programRead:
        .byte   0x10, 0
        .word   programSectors, 0, programSegment
        .long   __loader_sectors, 0
bootDrive:
        .byte   0
diskErrorText:
        .asciz  "DISK ERROR\n"

        .org    0x1F0
options:
        .byte   0
        .org    0x1FE
        .byte   0x55, 0xAA

        .text
main:
        cli
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %ax, %ds
        // INT 21h, and INT 15h when the intercept is to be hidden.
        movw    $int21, %es:0x21 * 4
        movw    %ax, %es:0x21 * 4 + 2
        testb   $1, options
        jz      1f
        movl    %es:0x15 * 4, %eax
        movl    %eax, biosInt15
        movw    $int15, %es:0x15 * 4
        movw    $0, %es:0x15 * 4 + 2
1:      sti
        movw    $startText, %si
        call    putString
        call    putState
        // As DOS starts a .COM: every segment register at the PSP, SP at the
        // top of the segment with a 0 word there, AX 0.
        cli
        movw    $programSegment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movw    %ax, %ss
        movl    $0xFFFE, %esp
        movw    $0, 0xFFFE
        xorw    %ax, %ax
        sti
        ljmpw   $programSegment, $0x100

halt:
        sti
        hlt
        jmp     halt

// AL as two hex digits.
putHex:
        pushw   %ax
        shrb    $4, %al
        call    putDigit
        popw    %ax
        pushw   %ax
        andb    $0x0F, %al
        call    putDigit
        popw    %ax
        ret
putDigit:
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     1f
        addb    $'A' - '0' - 10, %al
1:      jmp     putChar

// CX bytes from FS:SI in hex.
putBytes:
        jcxz    2f
1:      movb    %fs:(%si), %al
        call    putHex
        incw    %si
        loop    1b
2:      ret

// The rest of a START or EXIT line; DS = 0.
putState:
        pushw   %fs
        pushw   $0
        popw    %fs
        movw    $ringText, %si
        call    putString
        movw    $0x41A, %si
        movw    $36, %cx
        call    putBytes
        movw    $vectorsText, %si
        call    putString
        movw    $vectors, %bx
1:      movzbw  (%bx), %si
        shlw    $2, %si
        movw    $4, %cx
        call    putBytes
        incw    %bx
        cmpw    $vectors + 4, %bx
        jb      1b
        movw    $cursorText, %si
        call    putString
        movw    $0x450, %si
        movw    $2, %cx
        call    putBytes
        movw    $modeText, %si
        call    putString
        movw    $0x449, %si
        movw    $1, %cx
        call    putBytes
        movw    $screenText, %si
        call    putString
        // Rotate and add, word by word: equal sums for an untouched screen.
        pushw   $0xB800
        popw    %fs
        xorw    %si, %si
        xorw    %dx, %dx
2:      rolw    $1, %dx
        addw    %fs:(%si), %dx
        addw    $2, %si
        cmpw    $4000, %si
        jb      2b
        movb    %dh, %al
        call    putHex
        movb    %dl, %al
        call    putHex
        movb    $'\n', %al
        call    putChar
        popw    %fs
        ret

// INT 21h, as much of DOS as the program uses.
int21:
        cmpb    $0x25, %ah
        je      setVector
        cmpb    $0x35, %ah
        je      getVector
        cmpb    $0x40, %ah
        je      writeHandle
        cmpb    $0x4C, %ah
        je      exitProgram
        pushal
        pushw   %ds
        pushw   $0
        popw    %ds
        movw    $unknownText, %si
        call    putString
        movb    %ah, %al
        call    putHex
        popw    %ds
        popal
        pushal
        call    putHex
        movb    $'\n', %al
        call    putChar
        popal
        movw    $1, %ax                 // "invalid function"
        pushw   %bp
        movw    %sp, %bp
        orb     $1, 6(%bp)              // carry set in the flags to return
        popw    %bp
        iretw

// AL = number, DS:DX = handler.
setVector:
        pushw   %es
        pushw   %bx
        xorw    %bx, %bx
        movw    %bx, %es
        movb    %al, %bl
        shlw    $2, %bx
        cli
        movw    %dx, %es:(%bx)
        movw    %ds, %es:2(%bx)
        popw    %bx
        popw    %es
        iretw

// AL = number; the handler in ES:BX.
getVector:
        xorw    %bx, %bx
        movw    %bx, %es
        movb    %al, %bl
        shlw    $2, %bx
        lesw    %es:(%bx), %bx
        iretw

// BX = handle, CX = count, DS:DX = the bytes; all of them are written.
writeHandle:
        pushal
        pushw   %ds
        pushw   %fs
        pushw   %ds
        popw    %fs
        pushw   $0
        popw    %ds
        movw    $writeText, %si
        call    putString
        movb    %bl, %al
        call    putHex
        movb    $' ', %al
        call    putChar
        movw    %dx, %si
        call    putBytes
        movb    $'\n', %al
        call    putChar
        popw    %fs
        popw    %ds
        popal
        movw    %cx, %ax
        pushw   %bp
        movw    %sp, %bp
        andb    $0xFE, 6(%bp)           // carry clear in the flags to return
        popw    %bp
        iretw

// AL = exit status.
exitProgram:
        cli
        movb    %al, %cl
        xorw    %bx, %bx
        movw    %bx, %ds
        movw    %bx, %ss
        movw    $0x7C00, %sp
        movw    $exitText, %si
        call    putString
        movb    %cl, %al
        call    putHex
        call    putState
        jmp     halt

// The hidden intercept: AH=C0h gets "not supported", the rest the BIOS.
int15:
        cmpb    $0xC0, %ah
        je      1f
        ljmpw   *%cs:biosInt15
1:      movb    $0x86, %ah
        pushw   %bp
        movw    %sp, %bp
        orb     $1, 6(%bp)
        popw    %bp
        iretw

biosInt15:
        .long   0
vectors:
        .byte   0x09, 0x15, 0x1B, 0x23
startText:
        .asciz  "START"
exitText:
        .asciz  "EXIT "
ringText:
        .asciz  " RING "
vectorsText:
        .asciz  " VECTORS "
cursorText:
        .asciz  " CURSOR "
modeText:
        .asciz  " MODE "
screenText:
        .asciz  " SCREEN "
writeText:
        .asciz  "WRITE "
unknownText:
        .asciz  "UNKNOWN "

        .section .note.GNU-stack, "", @progbits
