| Test cartridge: the scenes the launcher's art capture looks for. With no
| title shown, game frames 1500-1799 show the armlet: a band of red beads
| on a black screen (every other colour black, the band clear of the
| screen's side columns). Once the title has shown for 120 frames, the
| title logo stays: two full rows of gold beads near the top on a blue
| screen. Both draw plane A with four bead tiles of their own (11-14, the
| ball in colours 10-12, which no other tile uses) under a palette of their
| own, and the armlet puts the normal palette and plane row back after.

        .equ    RAM_FRAMES, 0xFF0000
        .equ    ART_SCENE, 0xFF0038     | 0 none, 1 armlet, 2 logo
        .equ    ART_TITLE_T, 0xFF003A   | frames since the title showed
        .equ    TITLE_STATE, 0xFF00FF
        .equ    VDP_DATA, 0xC00000
        .equ    VDP_CTRL, 0xC00004
        .equ    ARMLET_FROM, 1500
        .equ    ARMLET_TO, 1800
        .equ    LOGO_AFTER, 120

        .text
        .even
        .globl  art_step
art_step:
        movem.l %d0-%d2/%a0, -(%sp)
        cmpi.w  #2, ART_SCENE
        beq.w   9f                      | the logo stays
        cmpi.b  #2, TITLE_STATE
        bne.s   2f
        addq.w  #1, ART_TITLE_T
        cmpi.w  #LOGO_AFTER, ART_TITLE_T
        bcs.w   9f
        tst.w   ART_SCENE
        beq.s   1f
        bsr     armlet_off
1:      move.w  #2, ART_SCENE
        lea     logo_palette, %a0
        bsr     load_palette
        bsr     load_tiles
        move.l  #0x41000003, VDP_CTRL   | plane A row 2 (0xC100)
        bsr     bead_row
        move.l  #0x42000003, VDP_CTRL   | row 4 (0xC200)
        bsr     bead_row
        move.l  #0x43000003, VDP_CTRL   | row 6 (0xC300)
        bsr     bead_row
        move.l  #0x44000003, VDP_CTRL   | row 8 (0xC400)
        bsr     bead_row
        bra.w   9f
2:      move.l  RAM_FRAMES, %d0
        tst.w   ART_SCENE
        bne.s   3f
        cmpi.l  #ARMLET_FROM, %d0
        bne.w   9f
        move.w  #1, ART_SCENE
        lea     armlet_palette, %a0
        bsr     load_palette
        bsr     load_tiles
        move.l  #0x45000003, VDP_CTRL   | plane A rows 10-15 (0xC500)
        moveq   #2, %d2
4:      bsr     band_row
        dbra    %d2, 4b
        bra.w   9f
3:      cmpi.l  #ARMLET_TO, %d0
        bcs.w   9f
        bsr     armlet_off
        clr.w   ART_SCENE
9:      movem.l (%sp)+, %d0-%d2/%a0
        rts

| The normal palette back and the band's plane rows cleared.
armlet_off:
        lea     palette, %a0
        bsr     load_palette
        move.l  #0x45000003, VDP_CTRL
        move.w  #64 * 6 - 1, %d0
1:      move.w  #0, VDP_DATA
        dbra    %d0, 1b
        rts

load_palette:
        move.l  #0xC0000000, VDP_CTRL
        moveq   #63, %d0
1:      move.w  (%a0)+, VDP_DATA
        dbra    %d0, 1b
        rts

load_tiles:
        move.l  #0x41600000, VDP_CTRL   | VRAM 0x0160: tile 11
        lea     bead_tiles, %a0
        moveq   #31, %d0
1:      move.l  (%a0)+, VDP_DATA
        dbra    %d0, 1b
        rts

| Two cell rows of 32 beads (64 cells), from the row the VDP points at.
bead_row:
        moveq   #31, %d0
1:      move.w  #11, VDP_DATA
        move.w  #13, VDP_DATA
        dbra    %d0, 1b
        moveq   #31, %d0
2:      move.w  #12, VDP_DATA
        move.w  #14, VDP_DATA
        dbra    %d0, 2b
        rts

| Two cell rows of the armlet: 12 beads, then empty cells.
band_row:
        moveq   #11, %d0
1:      move.w  #11, VDP_DATA
        move.w  #13, VDP_DATA
        dbra    %d0, 1b
        moveq   #39, %d0
2:      move.w  #0, VDP_DATA
        dbra    %d0, 2b
        moveq   #11, %d0
3:      move.w  #12, VDP_DATA
        move.w  #14, VDP_DATA
        dbra    %d0, 3b
        moveq   #39, %d0
4:      move.w  #0, VDP_DATA
        dbra    %d0, 4b
        rts

        .even
| Everything black but the beads: deep red, a pale red spot, a dark rim.
armlet_palette:
        .word   0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000
        .word   0x0000, 0x0000, 0x002C, 0x06AE, 0x0028, 0x0000, 0x0000, 0x0000
        .rept   48
        .word   0x0000
        .endr
| Everything blue but the beads: orange-gold, a pale gold spot, red rim.
logo_palette:
        .word   0x0A40, 0x0A40, 0x0A40, 0x0A40, 0x0A40, 0x0A40, 0x0A40, 0x0A40
        .word   0x0A40, 0x0A40, 0x006E, 0x08CE, 0x002A, 0x0A40, 0x0A40, 0x0A40
        .rept   48
        .word   0x0A40
        .endr
| The ball of tiles 3-6 in colours 10-12.
bead_tiles:
        .long   0x0000000C, 0x0000CCCC, 0x000CCAAA, 0x00CCBBBA
        .long   0x0CCBBBBB, 0x0CABBBBB, 0x0CABBBBB, 0xCCAABBBA
        .long   0xCCAAAAAA, 0x0CAAAAAA, 0x0CAAAAAA, 0x0CCAAAAA
        .long   0x00CCAAAA, 0x000CCAAA, 0x0000CCCC, 0x0000000C
        .long   0xC0000000, 0xCCCC0000, 0xAAACC000, 0xAAAACC00
        .long   0xAAAAACC0, 0xAAAAAAC0, 0xAAAAAAC0, 0xAAAAAACC
        .long   0xAAAAAACC, 0xAAAAAAC0, 0xAAAAACC0, 0xAAAACCC0
        .long   0xAAACCC00, 0xAACCC000, 0xCCCC0000, 0xC0000000
