// A program's compiled resources (the .res windres made from its script, the same the Windows
// build links), embedded as bytes. The layer's resource lookup reads them as the running
// module's resources. Each resource library compiles its own copy of this file.

__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl norbe_resources_begin\n"
        "norbe_resources_begin:\n"
        ".incbin \"" NORBE_RES_FILE "\"\n"
        ".globl norbe_resources_end\n"
        "norbe_resources_end:\n"
        ".previous\n");
