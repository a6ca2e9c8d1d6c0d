| Sandveil test cartridge, second part: the game's patched instructions in
| the forms the game uses them, and its five map-streaming routines with a
| map layer record and map data for them. The frame's object pass and map
| pass reach both every frame, on objects and a map layer set up in work
| RAM as the game keeps them. The fixture table takes the addresses of
| these labels from the symbols, like those of cart.s.
|
| Tests find the records through the table that follows the first map
| routine's rts (stream_0 + 2).

        .equ    RAM_FRAMES, 0xFF0000
        .equ    RAM_IN_PASS, 0xFF0010   | the object pass is running
        .equ    RAM_LAYER_READY, 0xFF0011
        .equ    RAM_LAYER, 0xFF1500     | the map layer the frame streams
        .equ    CAMERA_MAX, 0xFF177A    | upper camera limit: the room is one screen wide
        .equ    HERO, 0xFF19E8
        .equ    ENEMY, 0xFF2000
        .equ    WORLD_ITEMS, 0xFF2100
        .equ    LAYER_TABLE, 0xD000     | window plane's table, not shown

        .text
        .even

| Puts the hero, an enemy, the items lying in the room and the map layer
| into work RAM.
        .globl  objects_init
objects_init:
        lea     object_words, %a0
1:      move.l  (%a0)+, %d0
        beq.s   2f
        movea.l %d0, %a1
        move.w  (%a0)+, (%a1)
        bra.s   1b
2:      lea     map_layer_wide, %a0
        lea     RAM_LAYER, %a1
        moveq   #19, %d0
3:      move.w  (%a0)+, (%a1)+
        dbra    %d0, 3b
        move.w  #LAYER_TABLE, RAM_LAYER+26
        clr.w   CAMERA_MAX
        sf      RAM_LAYER_READY
        rts

| The frame's object pass: sprite positions for the culling compares
| (on screen or well off it, so a widened window decides the same), the
| hero in A6 and the enemy in A0.
        .globl  object_pass
object_pass:
        movem.l sprite_positions, %d0-%d7
        lea     HERO, %a6
        lea     ENEMY, %a0
        st      RAM_IN_PASS
        bra.w   patch_sites

| The frame's map pass, with A3 on the layer: set up on the first frame
| and again after each clear, then one column and one row step a frame,
| a redrawn rectangle every 16 frames and a cleared plane every 64. The
| set-up routines run with interrupts masked, as they drive the VDP.
        .globl  map_pass
map_pass:
        lea     RAM_LAYER, %a3
        move.w  RAM_FRAMES+2, %d7
        tst.b   RAM_LAYER_READY
        bne.s   1f
        move.w  #0x2700, %sr
        jsr     stream_2
        move.w  #0x2000, %sr
        st      RAM_LAYER_READY
        rts
1:      moveq   #0, %d0                 | right, or left when bit 6 is set
        btst    #6, %d7
        beq.s   2f
        moveq   #-1, %d0
2:      move.w  %d0, 28(%a3)
        jsr     stream_0
        moveq   #0, %d0                 | down, or up when bit 5 is set
        btst    #5, %d7
        beq.s   3f
        moveq   #-1, %d0
3:      move.w  %d0, 30(%a3)
        jsr     stream_1
        move.w  %d7, %d0
        andi.w  #15, %d0
        bne.s   4f
        move.w  8(%a3), %d1             | 4 x 2 cells, two columns and three
        addq.w  #2, %d1                 | rows into the window
        move.w  10(%a3), %d2
        addq.w  #3, %d2
        moveq   #3, %d3
        moveq   #1, %d4
        lea     map_wide + 3 * 256 + 2 * 2, %a1
        move.w  #0x2700, %sr
        jsr     stream_4
        move.w  #0x2000, %sr
4:      move.w  %d7, %d0
        andi.w  #63, %d0
        cmpi.w  #63, %d0
        bne.s   5f
        move.w  #LAYER_TABLE, %d0
        move.w  #0x2700, %sr
        jsr     stream_3
        move.w  #0x2000, %sr
        sf      RAM_LAYER_READY
5:      rts

        .even
sprite_positions:
        .long   0x0080, 0x0200, 0xFFE0, 0x7FF0, 0x0100, 0x0050, 0x0300, 0x0080

        .macro  ram_word address, value
        .long   \address
        .word   \value
        .endm
        .macro  ram_long address, value
        ram_word \address, (\value) >> 16
        ram_word (\address) + 2, (\value) & 0xFFFF
        .endm
object_words:
        ram_word HERO, 2                | in play
        ram_long HERO - 4, 0xFFFF4000   | speeds, 16.16
        ram_long HERO + 4, 0x00008000
        ram_long HERO + 16, 0x00018000
        ram_long HERO + 64, 0x00024000
        ram_word HERO - 8, 7            | attack of his thrown weapon
        ram_word HERO + 20, 9           | his attack
        ram_word HERO + 134, 1          | damage he takes each frame
        ram_word HERO + 136, 999        | health
        ram_word HERO + 138, 999
        ram_word HERO + 140, 99         | spirit
        ram_word HERO + 142, 40
        ram_word ENEMY + 8, 0x0120      | position
        ram_word ENEMY + 12, 0x0080
        ram_word ENEMY + 138, 0x0040
        ram_word ENEMY + 140, 0x1F02    | drops a restorative
        ram_word ENEMY + 146, 0x0010
        ram_word 0xFF1AA4, 3            | the spirit and a far-jumping object
        ram_word 0xFF2954, 5
        ram_word WORLD_ITEMS, 0x2001
        ram_word WORLD_ITEMS + 2, 0x0300
        .long   0

        .globl  patch_sites, patch_sites_end
patch_sites:
        .globl  cull_0, cull_1, cull_2, cull_3, cull_4
        .globl  cull_5, cull_6, cull_7, cull_8, cull_9
cull_0: cmpi.w  #0x0140, %d0
cull_1: cmpi.w  #0x0000, %d1
cull_2: cmpi.w  #0xFFF0, %d2
cull_3: cmpi.w  #0x7FFF, %d3
cull_4: cmpi.w  #0x8000, %d4
cull_5: cmpi.w  #0x00A0, %d5
cull_6: cmpi.w  #0x0120, %d6
cull_7: cmpi.w  #0x01C0, %d7
cull_8: cmpi.w  #0x0001, %d0
cull_9: cmpi.w  #0xFF00, %d4
        lea     camera_floor, %a1
        .globl  camera_0, camera_1, camera_2
camera_0: cmp.w (%a1), %d1
camera_1: move.w (%a1), %d1
camera_2: move.w (0xFF177A).l, %d0
        | The hero's damage comes off his health; he recovers at 0.
        move.w  134(%a6), %d0
        move.w  138(%a6), %d1
        .globl  hero_damage
hero_damage: sub.w %d0, %d1
        bgt.s   1f
        move.w  136(%a6), %d1
1:      move.w  %d1, 138(%a6)
        moveq   #12, %d2
        moveq   #5, %d5
        .globl  enemy_damage_0, enemy_damage_1, enemy_damage_2, enemy_damage_3
enemy_damage_0: move.w %d2, 134(%a0)
enemy_damage_1: move.w 20(%a6), 134(%a0)
enemy_damage_2: move.w %d5, 134(%a0)
enemy_damage_3: move.w -8(%a6), 134(%a0)
        .globl  speed_0, speed_1, speed_2, speed_3
speed_0: move.l 16(%a6), %d0
speed_1: move.l 4(%a6), %d0
speed_2: move.l -4(%a6), %d0
speed_3: move.l 64(%a6), %d0
        .globl  drop_item, placed_item
drop_item: move.w 140(%a0), %d0
        lea     WORLD_ITEMS, %a0
placed_item: move.w (%a0)+, %d1
patch_sites_end:
9:      tst.b   RAM_IN_PASS
        beq.s   9b
        sf      RAM_IN_PASS
        rts

camera_floor:
        .word   0

| The map routines, entered with A3 on a map layer record. Widescreen
| replaces them whole; the game's narrow versions are not needed by the
| tests, only where they begin and redraw_rect's tail 238 bytes in.
        .globl  stream_0, stream_1, stream_2, stream_3, stream_4
stream_0:
        rts
patch_fixture:
        .long   map_layer_wide, map_layer_narrow, map_layer_whole
        .long   map_wide, map_narrow, patch_sites_end
stream_1:
        rts
stream_2:
        rts
stream_3:
        rts
stream_4:
        btst    #1, 39(%a3)
        bne.w   1f
        rts
        .fill   (238 - (. - stream_4)) / 2, 2, 0x4E71
1:      rts

| Map layer records as the game keeps them in work RAM (tests copy one
| there): camera x and y, map column and row, plane position, the map's
| address (bank word at 22, low word at 24), name table, step counters,
| width, height, row shift and flags.
        .macro  map_layer cam_x, cam_y, map, width, height, shift, flags
        .word   \cam_x, 0, \cam_y, 0
        .word   0, 0, 0
        .word   0, 0, 0, 0
        .long   \map
        .word   0xC000
        .word   0, 0
        .word   \width, \height, \shift
        .byte   0, \flags
        .endm
map_layer_wide:
        map_layer 0x0123, 0x0045, map_wide, 72, 36, 8, 1
map_layer_narrow:
        map_layer 0x0050, 0x0010, map_narrow, 32, 28, 6, 1
map_layer_whole:
        map_layer 0x0050, 0x0010, map_narrow, 32, 32, 6, 1

| Map cells: 0x8000 | row << 7 | column in the wide map (rows of 256
| bytes, 72 columns used), 0x4000 | row << 5 | column in the narrow one.
        .even
map_wide:
        .set    yy, 0
        .rept   36
        .set    xx, 0
        .rept   128
        .word   0x8000 + (yy << 7) + xx
        .set    xx, xx + 1
        .endr
        .set    yy, yy + 1
        .endr
map_narrow:
        .set    yy, 0
        .rept   32
        .set    xx, 0
        .rept   32
        .word   0x4000 + (yy << 5) + xx
        .set    xx, xx + 1
        .endr
        .set    yy, yy + 1
        .endr
