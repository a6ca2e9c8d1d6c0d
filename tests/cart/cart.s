| Sandveil test cartridge: a 68000 program that starts the console the way
| a game does (Z80 program copied in and released, battery RAM mapped),
| then waits for the vertical interrupt and counts frames. Every address
| slot of the version table has a labelled stand-in here; the fixture
| table takes its addresses from this program's symbols.

        .equ    RAM_FRAMES, 0xFF0000
        .equ    RAM_VBLANKS, 0xFF0004
        .equ    Z80_RAM, 0xA00000
        .equ    Z80_BUSREQ, 0xA11100
        .equ    Z80_RESET, 0xA11200
        .equ    SRAM_CTRL, 0xA130F1

        .section .vectors,"ax"
        .long   0x00FFFE00, start
        .rept   26
        .long   exception
        .endr
        .long   hblank          | level 4
        .long   exception
        .long   vblank          | level 6
        .rept   33
        .long   exception
        .endr

        .section .header,"a"
        .ascii  "SEGA MEGA DRIVE "
        .ascii  "(C)SVTC 2024.JAN"
        .ascii  "SANDVEIL TEST CARTRIDGE                         "
        .ascii  "SANDVEIL TEST CARTRIDGE                         "
        .ascii  "GM 00000000-00"
        .word   0
        .ascii  "J               "
        .long   0x000000, 0x2FFFFF
        .long   0xFF0000, 0xFFFFFF
        .ascii  "RA"
        .byte   0xF8, 0x20
        .long   0x200001, 0x207FFF
        .ascii  "            "
        | The build writes the version's index here, so each image has its
        | own SHA-1.
        .globl  cart_variant
cart_variant:
        .byte   0
        .ascii  "                                       "
        .ascii  "JUE             "

        .text
        .globl  start
start:
        move.w  #0x2700, %sr
        lea     RAM_FRAMES, %a0
        clr.l   (%a0)+
        clr.l   (%a0)+
        move.w  #0x0100, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET
1:      btst    #0, Z80_BUSREQ
        bne.s   1b
        lea     z80_program, %a0
        lea     Z80_RAM, %a1
        move.w  #z80_program_end - z80_program - 1, %d0
2:      move.b  (%a0)+, (%a1)+
        dbra    %d0, 2b
        move.w  #0, Z80_RESET
        move.w  #0, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET
        move.b  #1, SRAM_CTRL
        move.w  #0x2000, %sr

        .globl  frame_code_start
frame_code_start:
main_loop:
        move.l  RAM_VBLANKS, %d1
        .globl  idle_0
idle_0:
        cmp.l   RAM_VBLANKS, %d1
        beq.s   idle_0
        jsr     sprites_done
        addq.l  #1, RAM_FRAMES
        .globl  frame_done
frame_done:
        bra.s   main_loop

vblank:
        addq.l  #1, RAM_VBLANKS
hblank:
exception:
        rte

| Stand-ins for the routines and instructions that later hooks watch;
| each is its own address until a test gives it a body.
        .irp    name, sprites_done, idle_1, idle_2, idle_3, idle_4, idle_5, idle_6, idle_7, unused_11
        .globl  \name
\name:  rts
        .endr
        .irp    n, 0, 1, 2, 3, 4
        .globl  stream_\n
stream_\n: rts
        .endr
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9
        .globl  owner_\n
owner_\n: rts
        .globl  cull_\n
cull_\n: rts
        .endr
        .irp    n, 0, 1, 2
        .globl  camera_\n
camera_\n: rts
        .endr
        .irp    n, 0, 1, 2, 3
        .globl  enemy_damage_\n
enemy_damage_\n: rts
        .globl  speed_\n
speed_\n: rts
        .endr
        .irp    name, hero_damage, drop_item, placed_item
        .globl  \name
\name:  rts
        .endr

        .even
z80_program:
        .incbin "z80.bin"
z80_program_end:
        .even

| The sound driver's entry points sit at the same addresses in every
| version of the game.
        .section .sound,"ax"
        .globl  sound_frame, sound_command, sound_title_note
sound_frame:
        rts
        nop
sound_command:
        rts
        .org    0x42A
sound_title_note:
        rts
