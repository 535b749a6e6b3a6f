// Entry points of the interrupts the program takes over while it runs.
//
// The keyboard interrupt, and the BIOS's intercept inside it, can strike
// while the BIOS or DOS runs with other segments, another stack and the
// direction flag set, so before any compiled code runs they save every
// register, point DS, ES and SS at the program and move to a private stack
// whose address has a clear high half. Only one of the two is installed.
        .code16
        .text

// INT 9, where the BIOS has no intercept: the code is read from port 60h
// before the BIOS reads it.
        .globl  taKeyboardEntry
taKeyboardEntry:
        pushw   %ax
        inb     $0x60, %al
        movb    %al, %cs:taScanCode
        popw    %ax
        call    onPrivateStack
        testb   $1, %cs:swallowed
        jnz     1f
        // Not ours: the BIOS handler gets the interrupt as if we were not here.
        ljmpw   *%cs:taPreviousKeyVector
        // Ours: the BIOS never sees it, so the interrupt ends here.
1:      pushw   %ax
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iretw

// INT 15h: AH=4Fh is the BIOS's keyboard interrupt handing over the code in
// AL with the carry set; clearing the carry tells it to forget the key.
// Every other call, and every key the program leaves, goes on to the handler
// before with the flags it came with.
        .globl  taInterceptEntry
taInterceptEntry:
        pushfw
        cmpb    $0x4F, %ah
        jne     2f
        cli
        movb    %al, %cs:taScanCode
        call    onPrivateStack
        testb   $1, %cs:swallowed
        jnz     1f
2:      popfw
        ljmpw   *%cs:taPreviousKeyVector
1:      popfw
        pushw   %bp
        movw    %sp, %bp
        andb    $0xFE, 6(%bp)           // the carry in the flags the call pushed
        popw    %bp
        iretw

// Asks the compiled code about taScanCode with every register kept; its
// answer (1: the program takes the key) is left in `swallowed`.
onPrivateStack:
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
        calll   taTakesScanCode
        movb    %al, swallowed
        movw    interruptedSs, %ss
        movl    interruptedEsp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        ret

// Ctrl-Break: the BIOS has emptied the buffer and stores 0, 0 around this
// call; the program only needs to know, for the next key read and for the
// display, which looks at the ring after the keyboard interrupt is done.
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
