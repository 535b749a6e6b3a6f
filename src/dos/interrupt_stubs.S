// Entry points of the interrupts the program takes over while it runs.
//
// The keyboard interrupt can strike while the BIOS or DOS runs with other
// segments, another stack and the direction flag set, so before any
// compiled code runs it saves every register, points DS, ES and SS at the
// program and moves to a private stack whose address has a clear high half.
        .code16
        .text

        .globl  taKeyboardEntry
taKeyboardEntry:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    %esp, interruptedEsp
        movw    %ss, interruptedSs
        movw    %ax, %ss
        movl    $privateStackTop, %esp
        cld
        calll   taKeyboardInterrupt
        movb    %al, swallowed
        movw    interruptedSs, %ss
        movl    interruptedEsp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        testb   $1, %cs:swallowed
        jnz     1f
        // Not ours: the BIOS handler gets the interrupt as if we were not here.
        ljmpw   *%cs:taPreviousKeyboardVector
1:      iretw

// Ctrl-Break: the BIOS has emptied the buffer and stores 0, 0 once this
// returns; the program only needs to know, for the next key read and for
// the display, which looks at the ring after the keyboard interrupt is done.
        .globl  taCtrlBreakEntry
taCtrlBreakEntry:
        movb    $1, %cs:taCtrlBreakPending
        movb    $1, %cs:taCtrlBreakNotice
        iretw

// Ctrl-C seen by DOS: returning with IRET tells DOS to carry on.
        .globl  taCtrlCEntry
taCtrlCEntry:
        iretw

        .bss
        .balign 4
interruptedEsp:
        .skip   4
interruptedSs:
        .skip   2
swallowed:
        .skip   1
        .balign 4
privateStack:
        .skip   512
privateStackTop:

        .section .note.GNU-stack, "", @progbits
