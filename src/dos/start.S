// The first bytes of the .COM. DOS enters here with CS = DS = ES = SS and SP
// near the top of the segment; the compiled code addresses the stack through
// ESP, so its high half must be clear before any of it runs.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        movzwl  %sp, %esp
        cld
        // .bss is not in the file: DOS leaves whatever was in memory there.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        // Static constructors, in link order.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b
2:      calll   dosMain
        // dosMain never comes back; should it, end with status 0 anyway.
        movw    $0x4c00, %ax
        int     $0x21

        .section .note.GNU-stack, "", @progbits
