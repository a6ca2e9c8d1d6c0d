| Sandveil test cartridge, third part: the game's sprite building. Every
| second game frame the sprite pass starts a new sprite list in work RAM
| and lets each object draw itself through one of the watched draw
| routines (anchor in D1/A4 or in D2/D3, object in A6); each routine ends
| at one of the "sprites done" points. The pass then copies the list into
| the VDP's sprite table and reaches the end of sprite building. The
| objects: the hero (two sprites), a spirit above him, an enemy drawn
| twice in a frame, and an object that jumps far every 16 updates.

        .equ    RAM_FRAMES, 0xFF0000
        .equ    SPRITE_LIST, 0xFF13CC   | 8-byte entries; the pass uses the first seven
        .equ    SPRITE_COUNT, 0xFF188A
        .equ    HERO, 0xFF19E8
        .equ    SPIRIT, 0xFF1AA4
        .equ    ENEMY, 0xFF2000
        .equ    JUMPER, 0xFF2954
        .equ    VDP_DATA, 0xC00000
        .equ    VDP_CTRL, 0xC00004

        .text
        .even
        .globl  sprite_pass
sprite_pass:
        move.w  RAM_FRAMES+2, %d7
        btst    #0, %d7
        bne.w   9f                      | odd frames keep the list
        lsr.w   #1, %d7                 | updates so far
        clr.w   SPRITE_COUNT
        | The hero walks right one pixel an update.
        move.w  %d7, %d1
        andi.w  #255, %d1
        addi.w  #128 + 40, %d1
        movea.w #128 + 160, %a4
        lea     HERO, %a6
        jsr     owner_0
        | The spirit floats above him.
        move.w  %d1, %d2
        addi.w  #28, %d2
        move.w  %d7, %d3
        lsr.w   #2, %d3
        andi.w  #7, %d3
        addi.w  #128 + 110, %d3
        lea     SPIRIT, %a6
        jsr     owner_3
        | The enemy, drawn twice, walks left.
        move.w  %d7, %d0
        andi.w  #63, %d0
        move.w  #128 + 250, %d1
        sub.w   %d0, %d1
        movea.w #128 + 96, %a4
        lea     ENEMY, %a6
        jsr     owner_1
        addi.w  #36, %d1
        jsr     owner_1
        | The jumper steps two pixels an update and jumps every 16.
        move.w  %d7, %d1
        andi.w  #15, %d1
        add.w   %d1, %d1
        btst    #4, %d7
        beq.s   1f
        addi.w  #100, %d1
1:      addi.w  #128 + 60, %d1
        movea.w #128 + 40, %a4
        lea     JUMPER, %a6
        jsr     owner_2
        | The list into the sprite table at 0xBC00.
        move.w  #0x2700, %sr
        move.l  #0x7C000002, VDP_CTRL
        lea     SPRITE_LIST, %a0
        move.w  SPRITE_COUNT, %d0
        subq.w  #1, %d0
2:      move.l  (%a0)+, VDP_DATA
        move.l  (%a0)+, VDP_DATA
        dbra    %d0, 2b
        move.w  #0x2000, %sr
9:      jsr     sprites_done
        rts

| Draw routines: each copies its anchor first, so the registers the watch
| reads are still those the caller set, then adds its sprites.
        .globl  owner_0, owner_1, owner_2, owner_3
        .globl  owner_4, owner_5, owner_6, owner_7, owner_8, owner_9
owner_0:
        move.w  %d1, %d4
        move.w  %a4, %d5
        lea     hero_pieces, %a0
        bsr.s   put_sprites
owner_4:
        rts
owner_1:
        move.w  %d1, %d4
        move.w  %a4, %d5
        lea     enemy_pieces, %a0
        bsr.s   put_sprites
owner_5:
        rts
owner_2:
        move.w  %d1, %d4
        move.w  %a4, %d5
        lea     jumper_pieces, %a0
        bsr.s   put_sprites
owner_6:
        rts
owner_3:
        move.w  %d2, %d4
        move.w  %d3, %d5
        lea     spirit_pieces, %a0
        bsr.s   put_sprites
owner_7:
        rts
| Two more "done" points that this cartridge never reaches.
owner_8:
        rts
owner_9:
        rts

| Appends the pieces at A0 (a count - 1, then dx, dy, size << 8,
| attribute each) at anchor D4, D5; the previous entry links to each new
| one. Keeps D1.
put_sprites:
        move.l  %d1, -(%sp)
        move.w  (%a0)+, %d3
1:      move.w  SPRITE_COUNT, %d6
        cmpi.w  #80, %d6
        bcc.s   9f
        move.w  %d6, %d0
        lsl.w   #3, %d0
        lea     SPRITE_LIST, %a1
        adda.w  %d0, %a1
        move.w  (%a0)+, %d0
        add.w   %d4, %d0
        move.w  (%a0)+, %d1
        add.w   %d5, %d1
        move.w  %d1, (%a1)
        move.w  (%a0)+, 2(%a1)
        move.w  (%a0)+, 4(%a1)
        move.w  %d0, 6(%a1)
        tst.w   %d6
        beq.s   2f
        move.b  %d6, -5(%a1)
2:      addq.w  #1, SPRITE_COUNT
        dbra    %d3, 1b
9:      move.l  (%sp)+, %d1
        rts

        .even
hero_pieces:
        .word   1
        .word   -8, -16, 0x0500, 0x4003 | a 16 x 16 ball, palette 2
        .word   -4, 0, 0x0000, 0x4001   | an 8 x 8 block under it
spirit_pieces:
        .word   0
        .word   -8, -8, 0x0500, 0x6003  | a ball, palette 3
enemy_pieces:
        .word   0
        .word   -8, -8, 0x0500, 0x6803  | a mirrored ball, palette 3
jumper_pieces:
        .word   0
        .word   -8, -8, 0x0500, 0x4007  | 2 x 2 cells of the staircase tile
