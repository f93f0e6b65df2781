// The program's compiled resources (the same .res the Windows build links), embedded as bytes.
// The layer's resource lookup reads them as the running module's resources.

__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl norbe_resources_begin\n"
        "norbe_resources_begin:\n"
        ".incbin \"" NORBE_RES_FILE "\"\n"
        ".globl norbe_resources_end\n"
        "norbe_resources_end:\n"
        ".previous\n");
