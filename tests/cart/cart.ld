/* Test cartridge layout: vectors and header at 0, code from 0x200, the
** sound driver's entry points at their fixed addresses from 0x060000. */
OUTPUT_FORMAT("elf32-m68k")
ENTRY(start)
SECTIONS
{
    .vectors 0x000000 : { KEEP(*(.vectors)) }
    .header  0x000100 : { KEEP(*(.header)) }
    .text    0x000200 : { *(.text) *(.rodata) }
    .sound   0x060000 : { KEEP(*(.sound)) }
    .bss     0xFF0000 (NOLOAD) : { *(.bss) }
    /DISCARD/ : { *(.data) *(.comment) *(.note*) }
}
