| Sandveil test cartridge: a 68000 program that uses the console the way
| a game does: the Z80 program copied in and released, battery RAM mapped,
| the VDP set up with a DMA, two planes scrolled every frame, sprites
| built by game objects (objects.s),
| H-int and V-int handlers, pad reads and battery RAM writes, and a main
| loop that idles until the V-int and then runs one game frame (objects
| through the patched instructions, a map layer through the map-streaming
| routines, both in patches.s). The V-int handler calls the sound driver's
| per-frame entry and the frame the title sequence (both in sound.s), the
| scenes the launcher's art capture finds (art.s) and a lake once button C
| is pressed (water.s). The
| address slots of the version table have labelled stand-ins here and, for
| the game patches and map routines (slots 12-16, 30-53), in patches.s and
| for the sound driver (slots 27-29) in sound.s; the fixture table takes its
| addresses from the symbols.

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

        .equ    RAM_HINTS, 0xFF0008
        .equ    RAM_PAD, 0xFF000C
        .equ    RAM_SPRITE_X, 0xFF000E
        .equ    RAM_READY, 0xFF1654     | frame-ready bytes, 0xFF1654-5
        .equ    VDP_DATA, 0xC00000
        .equ    VDP_CTRL, 0xC00004
        .equ    PAD1_DATA, 0xA10003
        .equ    PAD1_CTRL, 0xA10009
        .equ    SRAM_FRAMES, 0x200001

        .text
        .globl  start
start:
        move.w  #0x2700, %sr
        lea     RAM_FRAMES, %a0
        moveq   #15, %d0
0:      clr.l   (%a0)+
        dbra    %d0, 0b
        clr.w   RAM_READY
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
        move.b  #0x40, PAD1_CTRL        | TH is an output

        | VDP registers, then the palette, the tiles by DMA and the maps.
        lea     vdp_registers, %a0
        move.w  #(vdp_registers_end - vdp_registers) / 2 - 1, %d0
3:      move.w  (%a0)+, VDP_CTRL
        dbra    %d0, 3b
        move.l  #0xC0000000, VDP_CTRL   | CRAM 0
        lea     palette, %a0
        moveq   #63, %d0
4:      move.w  (%a0)+, VDP_DATA
        dbra    %d0, 4b
        | 68000 to VRAM 0x0020: ten tiles (160 words) from ROM.
        move.w  #0x93A0, VDP_CTRL       | length 160 words
        move.w  #0x9400, VDP_CTRL
        move.l  #tiles, %d0
        lsr.l   #1, %d0
        move.w  %d0, %d1
        andi.w  #0xFF, %d1
        ori.w   #0x9500, %d1
        move.w  %d1, VDP_CTRL
        lsr.l   #8, %d0
        move.w  %d0, %d1
        andi.w  #0xFF, %d1
        ori.w   #0x9600, %d1
        move.w  %d1, VDP_CTRL
        lsr.l   #8, %d0
        andi.w  #0x7F, %d0
        ori.w   #0x9700, %d0
        move.w  %d0, VDP_CTRL
        move.l  #0x40200080, VDP_CTRL   | VRAM write 0x0020 with DMA
        | Plane A (0xC000): a row of tile 1; plane B (0xE000): the dither
        | tile on row 0, then rows of dither and staircase tiles.
        move.l  #0x40000003, VDP_CTRL
        move.w  #63, %d0
5:      move.w  #0x0001, VDP_DATA
        dbra    %d0, 5b
        move.l  #0x60000003, VDP_CTRL
        move.w  #63, %d0
6:      move.w  #0x2002, VDP_DATA
        dbra    %d0, 6b
        lea     plane_b_rows, %a0
        moveq   #30, %d1
60:     move.w  (%a0)+, %d2
        move.w  #63, %d0
61:     move.w  %d2, VDP_DATA
        dbra    %d0, 61b
        dbra    %d1, 60b
        | One sprite at 0xBC00: 2x2 cells of tile 1.
        move.l  #0x7C000002, VDP_CTRL
        move.w  #0x0100, VDP_DATA       | y
        move.w  #0x0500, VDP_DATA       | size 2x2, link 0
        move.w  #0x0001, VDP_DATA       | tile 1
        move.w  #0x0080, VDP_DATA       | x
        jsr     objects_init
        move.w  #0x2000, %sr

        .globl  frame_code_start
frame_code_start:
main_loop:
        clr.w   RAM_READY
        move.l  RAM_VBLANKS, %d1
        .globl  idle_0
idle_0:
8:      cmp.l   RAM_VBLANKS, %d1
        beq.s   8b
        | The game frame: move the sprite and the planes, run the objects
        | and stream the map, keep the count.
        addq.w  #1, RAM_SPRITE_X
        jsr     sprite_pass
        jsr     object_pass
        jsr     map_pass
        jsr     title_step
        jsr     art_step
        jsr     water_step
        move.l  RAM_FRAMES, %d0
        andi.w  #63, %d0
        bne.s   7f
        move.b  RAM_FRAMES+3, SRAM_FRAMES   | battery RAM every 64 frames
7:      addq.l  #1, RAM_FRAMES
        .globl  frame_done
frame_done:
        bra.s   main_loop

vblank:
        movem.l %d0-%d1, -(%sp)
        addq.l  #1, RAM_VBLANKS
        move.w  #0x0101, RAM_READY
        | Pad 1: TH high gives up, down, left, right, B, C.
        move.b  #0x40, PAD1_DATA
        nop
        move.b  PAD1_DATA, %d0
        move.b  #0x00, PAD1_DATA
        nop
        move.b  PAD1_DATA, %d1
        move.b  #0x40, PAD1_DATA
        andi.b  #0x3F, %d0
        andi.b  #0x30, %d1
        lsl.b   #2, %d1
        or.b    %d1, %d0
        not.b   %d0
        move.b  %d0, RAM_PAD
        | The two planes' scroll follows the frame.
        move.l  #0x7C000003, VDP_CTRL   | hscroll at 0xFC00
        move.w  RAM_SPRITE_X, %d0
        move.w  %d0, VDP_DATA
        neg.w   %d0
        move.w  %d0, VDP_DATA
        jsr     sound_frame
        movem.l (%sp)+, %d0-%d1
        rte

hblank:
        addq.l  #1, RAM_HINTS
        rte

exception:
        rte

        .even
vdp_registers:
        .word   0x8014, 0x8174, 0x8230, 0x8334, 0x8407, 0x855E, 0x8700
        .word   0x8AFF, 0x8B00, 0x8C81, 0x8D3F, 0x8F02, 0x9001, 0x9100, 0x9200
vdp_registers_end:
        .globl  palette
palette:
        .word   0x0000, 0x0EEE, 0x00E0, 0x0E00, 0x000E, 0x0EE0, 0x0E0E, 0x00EE
        .word   0x0888, 0x0444, 0x0024, 0x0240, 0x0420, 0x0246, 0x0642, 0x0A0A
        | Plane B's: dark blues and a green.
        .word   0x0000, 0x0EEE, 0x0620, 0x0842, 0x0262, 0x0000, 0x0000, 0x0000
        .word   0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000
        | The hero's: orange ball, light spot, dark rim.
        .word   0x0000, 0x0EEE, 0x0000, 0x0000, 0x008E, 0x08CE, 0x0026, 0x0000
        .word   0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000
        | The others': purple and pink.
        .word   0x0000, 0x0EEE, 0x0000, 0x0000, 0x0C4A, 0x0E8E, 0x0404, 0x0000
        .word   0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000
tiles:
        | 1: solid colour 1.
        .rept   8
        .long   0x11111111
        .endr
        | 2: a 1-pixel checkerboard of colours 2 and 3.
        .rept   4
        .long   0x23232323, 0x32323232
        .endr
        | 3-6: a 16 x 16 ball (sprite order: top-left, bottom-left,
        | top-right, bottom-right).
        .long   0x00000006, 0x00006666, 0x00066444, 0x00665554
        .long   0x06655555, 0x06455555, 0x06455555, 0x66445554
        .long   0x66444444, 0x06444444, 0x06444444, 0x06644444
        .long   0x00664444, 0x00066444, 0x00006666, 0x00000006
        .long   0x60000000, 0x66660000, 0x44466000, 0x44446600
        .long   0x44444660, 0x44444460, 0x44444460, 0x44444466
        .long   0x44444466, 0x44444460, 0x44444660, 0x44446660
        .long   0x44466600, 0x44666000, 0x66660000, 0x60000000
        | 7-10: a 16 x 16 staircase (the lower left half), same order.
        .long   0x40000000, 0x44000000, 0x44400000, 0x44440000
        .long   0x44444000, 0x44444400, 0x44444440, 0x44444444
        .rept   8
        .long   0x44444444
        .endr
        .rept   8
        .long   0x00000000
        .endr
        .long   0x40000000, 0x44000000, 0x44400000, 0x44440000
        .long   0x44444000, 0x44444400, 0x44444440, 0x44444444
| Plane B rows 1-31, palette 1: dither, empty, staircase, empty.
plane_b_rows:
        .rept   8
        .word   0x2002, 0x0000, 0x2007, 0x0000
        .endr

| Stand-ins for the routines and instructions that later hooks watch;
| each is its own address until a test gives it a body.
        .irp    name, sprites_done, idle_1, idle_2, idle_3, idle_4, idle_5, idle_6, idle_7, unused_11
        .globl  \name
\name:  rts
        .endr
| The map routines and the patched instructions are in patches.s, the
| sprite building and its watched draw routines (owner_0-9) in objects.s.

        .even
z80_program:
        .incbin "z80.bin"
z80_program_end:
        .even
