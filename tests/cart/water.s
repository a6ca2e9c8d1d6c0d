| Sandveil test cartridge, fifth part: a lake for the water effect. The
| first time button C is pressed, the game frame loads water colours into
| palette 1 (colours 5-9), four tiles at VRAM 0x0200 and a lake across
| plane A's cell rows 21-26, under the hero's path: a sandy island, rocks
| of 4 and 8 pixels and a beach on row 27. Before that the scene is the
| cartridge's usual one.

        .equ    RAM_PAD, 0xFF000C
        .equ    WATER_ON, 0xFF0030      | the lake is drawn
        .equ    VDP_DATA, 0xC00000
        .equ    VDP_CTRL, 0xC00004
        .equ    FIRST_ROW, 21
        .equ    ROWS, 7

        .text
        .even
        .globl  water_step
water_step:
        tst.b   WATER_ON
        bne.s   9f
        btst    #5, RAM_PAD             | C
        beq.s   9f
        st      WATER_ON
        move.w  #0x2700, %sr
        move.l  #0xC02A0000, VDP_CTRL   | CRAM: palette 1, colour 5
        lea     lake_colours, %a0
        moveq   #4, %d0
1:      move.w  (%a0)+, VDP_DATA
        dbra    %d0, 1b
        move.l  #0x42000000, VDP_CTRL   | VRAM 0x0200: tiles 16-19
        lea     lake_tiles, %a0
        moveq   #(lake_tiles_end - lake_tiles) / 4 - 1, %d0
2:      move.l  (%a0)+, VDP_DATA
        dbra    %d0, 2b
        lea     lake_rows, %a0
        moveq   #FIRST_ROW, %d1
3:      move.l  %d1, %d2                | plane A at 0xC000, 128 bytes a row
        lsl.l   #7, %d2
        swap    %d2
        ori.l   #0x40000003, %d2
        move.l  %d2, VDP_CTRL
        moveq   #63, %d0
4:      move.w  (%a0)+, VDP_DATA
        dbra    %d0, 4b
        addq.w  #1, %d1
        cmpi.w  #FIRST_ROW + ROWS, %d1
        bne.s   3b
        move.w  #0x2000, %sr
9:      rts

        .even
| Deep water and its ripples (both water to the HD renderer), sand, wet
| rock, dark rock.
lake_colours:
        .word   0x0A40, 0x0C62, 0x06AE, 0x0468, 0x0222
lake_tiles:
        | 16: water with a few ripples.
        .long   0x55555555, 0x55566555, 0x55555555, 0x65555555
        .long   0x55555555, 0x55555665, 0x55555555, 0x55655555
        | 17: sand.
        .long   0x77777777, 0x77787777, 0x77777777, 0x77777787
        .long   0x77777777, 0x78777777, 0x77777777, 0x77777877
        | 18: a rock 4 pixels wide and high in the water.
        .long   0x55555555, 0x55555555, 0x55899855, 0x55899855
        .long   0x55888855, 0x55888855, 0x55555555, 0x55555555
        | 19: a rock filling the cell.
        .long   0x88888888, 0x88899888, 0x88999988, 0x89999998
        .long   0x89999998, 0x88999988, 0x88899888, 0x88888888
lake_tiles_end:

        .macro  cells n, tile
        .rept   \n
        .word   \tile
        .endr
        .endm
        .equ    W, 0x2010               | palette 1, tile 16
        .equ    S, 0x2011
        .equ    R, 0x2012
        .equ    B, 0x2013
| The planes scroll a pixel a frame: around frame 120 the island shows at
| screen x 184-232, the large rock at 280, the small ones at 40 and 136.
lake_rows:
        cells   54, W                   | row 21
        cells   1, R
        cells   9, W
        cells   8, W                    | row 22
        cells   6, S
        cells   6, W
        cells   1, B
        cells   43, W
        cells   7, W                    | row 23
        cells   8, S
        cells   49, W
        cells   8, W                    | row 24
        cells   6, S
        cells   50, W
        cells   2, W                    | row 25
        cells   1, R
        cells   61, W
        cells   64, W                   | row 26
        cells   64, S                   | row 27: the beach
