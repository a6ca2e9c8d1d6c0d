| Sandveil test cartridge, second part: the game's patched instructions in
| the forms the game uses them, and its five map-streaming routines with a
| map layer record and map data for them. The fixture table takes the
| addresses of these labels from the symbols, like those of cart.s.
|
| Tests find the records through the table that follows the first map
| routine's rts (stream_0 + 2).

        .text
        .even

| One run of every patched instruction. Entered at patch_sites (cull_0)
| with A0 and A6 on object records in work RAM; it ends in a loop at
| patch_sites_end. The lower camera limit is the constant camera_floor.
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
cull_9: cmpi.w  #0xFF00, %d3
        lea     camera_floor, %a1
        .globl  camera_0, camera_1, camera_2
camera_0: cmp.w (%a1), %d1
camera_1: move.w (%a1), %d1
camera_2: move.w (0xFF177A).l, %d0
        .globl  hero_damage
hero_damage: sub.w %d0, %d1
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
placed_item: move.w (%a0)+, %d1
patch_sites_end:
        bra.s   patch_sites_end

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
