| Sandveil test cartridge, third part: a small sound driver at the game
| driver's fixed addresses and the title sequence that starts its title song.
|
| The driver has the game's two entry points: the per-frame entry at
| 0x060000 advances the song and the effect by one frame; the command entry
| at 0x060004 takes a command word in D0 and, like the game's, begins with a
| BRA.W to its body at 0x06042A. Commands:
|   0            stop: every FM key off (the Z80's note too), the DAC and
|                the PSG silent
|   0x0100 + n   song n of 34 on FM channel 2: two notes a fifth apart,
|                eight frames each, at a pitch of its own and a level that
|                falls with n (pairs of songs share a level but not a
|                length); it sounds for song_length(n) frames and then
|                falls silent. Song 31 is silent, song 33 never ends.
|   598, 839, 938, 595
|                the menu effects on FM channel 3; 595 also holds the DAC
|                at a constant level while it sounds (a DC offset)
|   0x7F00       a long routine: spins about one and a half frames
|   0x7F01       a routine that never returns
| Anything else is counted and ignored. The driver keeps its state, a count
| of each entry's calls, the last D0 seen by each and a log of the last 32
| command words in work RAM at 0xFFE000 (tests read them there).
|
| Song lengths are chosen so that, with the player's end rule (91 quiet
| frames), song n takes 60 * (4 + n % 3) frames from start to the next
| song, and the title song (12) 270 frames.
|
| The title sequence: the main loop calls title_step every frame; the first
| frame that sees Start pressed shows the title: RAM 0xFF00FF = 2 and
| 0xFF189B = 8, and the title song starts through the command entry.

        .equ    RAM_PAD, 0xFF000C
        .equ    TITLE_STATE, 0xFF00FF   | 2 on the title screen
        .equ    TITLE_SCREEN, 0xFF189B  | 8 on the title screen
        .equ    TITLE_SONG, 12

        .equ    DRV, 0xFFE000
        .equ    DRV_SONG, DRV + 0       | song + 1, 0 when none
        .equ    DRV_SONG_T, DRV + 2     | frames since the song started
        .equ    DRV_FX_T, DRV + 4       | frames of the effect still to sound
        .equ    DRV_FX_FREQ, DRV + 6    | the effect's block and F-number
        .equ    DRV_FX_STEP, DRV + 8    | added to the F-number every frame
        .equ    DRV_CMDS, DRV + 10      | command entry calls
        .equ    DRV_FRAMES, DRV + 12    | per-frame entry calls
        .equ    DRV_CMD_D0, DRV + 14    | D0 at the last command call (long)
        .equ    DRV_FRAME_D0, DRV + 18  | D0 at the last per-frame call (long)
        .equ    DRV_LOG_N, DRV + 22     | command words logged
        .equ    DRV_LOG, DRV + 24       | 32 words, entry DRV_LOG_N & 31 next

        .equ    YM_ADDR, 0xA04000
        .equ    YM_DATA, 0xA04001
        .equ    PSG, 0xC00011

        .text
        .even
        .globl  title_step
title_step:
        cmpi.b  #2, TITLE_STATE
        beq.s   1f
        btst    #7, RAM_PAD             | Start
        beq.s   1f
        move.b  #2, TITLE_STATE
        move.b  #8, TITLE_SCREEN
        move.w  #0x0100 + TITLE_SONG, %d0
        jsr     sound_command
1:      rts

        .section .sound,"ax"
        .globl  sound_frame, sound_command, sound_title_note
sound_frame:
        bra.w   drv_frame
sound_command:
        bra.w   sound_title_note

| Per-frame entry.
drv_frame:
        movem.l %d1-%d4/%a0, -(%sp)
        move.l  %d0, DRV_FRAME_D0
        addq.w  #1, DRV_FRAMES
        move.w  DRV_SONG, %d3
        beq.s   3f
        subq.w  #1, %d3                 | the song
        move.w  DRV_SONG_T, %d4
        addq.w  #1, DRV_SONG_T
        move.w  %d3, %d1
        add.w   %d1, %d1
        lea     song_length, %a0
        move.w  (%a0,%d1.w), %d1
        beq.s   1f                      | endless
        cmp.w   %d1, %d4
        bcs.s   1f
        move.b  #0x28, %d1              | the song is over: key off
        move.b  #0x01, %d2
        bsr     ym1
        clr.w   DRV_SONG
        bra.s   3f
1:      move.w  %d4, %d1
        andi.w  #7, %d1
        bne.s   3f
        bsr     song_note               | a new note every 8 frames
3:      move.w  DRV_FX_T, %d1
        beq.s   5f
        subq.w  #1, %d1
        move.w  %d1, DRV_FX_T
        bne.s   4f
        move.b  #0x28, %d1              | the effect is over
        move.b  #0x02, %d2
        bsr     ym1
        move.b  #0x2B, %d1
        moveq   #0, %d2
        bsr     ym1
        bra.s   5f
4:      move.w  DRV_FX_FREQ, %d0
        add.w   DRV_FX_STEP, %d0
        move.w  %d0, DRV_FX_FREQ
        bsr     fx_freq
5:      move.l  DRV_FRAME_D0, %d0
        movem.l (%sp)+, %d1-%d4/%a0
        rts

| Song d3's note for frame d4: the base F-number, or a fifth above it on
| odd eighths.
song_note:
        move.w  %d3, %d0
        add.w   %d0, %d0
        lea     song_fnum, %a0
        move.w  (%a0,%d0.w), %d0
        btst    #3, %d4
        beq.s   1f
        move.w  %d0, %d1
        lsr.w   #1, %d1
        add.w   %d1, %d0
1:      move.w  %d0, %d2                | block 4
        lsr.w   #8, %d2
        ori.b   #0x20, %d2
        move.b  #0xA5, %d1
        bsr     ym1
        move.b  #0xA1, %d1
        move.b  %d0, %d2
        bra     ym1

| The effect channel's frequency from d0 (block << 11 + F-number).
fx_freq:
        move.w  %d0, %d2
        lsr.w   #8, %d2
        move.b  #0xA6, %d1
        bsr     ym1
        move.b  #0xA2, %d1
        move.b  %d0, %d2
        bra     ym1

| YM2612 part I register d1 = d2.
ym1:    move.b  %d1, YM_ADDR
        move.b  %d2, YM_DATA
        rts

| Register and value pairs from a0 until the register 0xFF.
ym_list:
1:      move.b  (%a0)+, %d1
        cmpi.b  #0xFF, %d1
        beq.s   2f
        move.b  (%a0)+, %d2
        bsr     ym1
        bra.s   1b
2:      rts

| Stop: every channel quiet.
drv_stop:
        lea     stop_list, %a0
        bsr     ym_list
        move.b  #0x9F, PSG
        move.b  #0xBF, PSG
        move.b  #0xDF, PSG
        move.b  #0xFF, PSG
        clr.w   DRV_SONG
        clr.w   DRV_FX_T
        rts

| Song d3 from its first note.
drv_song:
        move.w  %d3, %d1
        addq.w  #1, %d1
        move.w  %d1, DRV_SONG
        clr.w   DRV_SONG_T
        lea     voice_ch2, %a0
        bsr     ym_list
        move.b  #0x4D, %d1              | the carrier's level
        lea     song_level, %a0
        move.b  (%a0,%d3.w), %d2
        bsr     ym1
        moveq   #0, %d4
        bsr     song_note
        move.b  #0x28, %d1
        move.b  #0xF1, %d2
        bra     ym1

| Effect a0 (a record of effect_table).
drv_effect:
        move.w  2(%a0), DRV_FX_FREQ
        move.w  4(%a0), DRV_FX_STEP
        move.w  6(%a0), DRV_FX_T
        move.w  8(%a0), %d3             | DAC level, 0 for none
        movea.l %a0, %a1
        lea     voice_ch3, %a0
        bsr     ym_list
        move.b  #0x28, %d1              | retrigger
        move.b  #0x02, %d2
        bsr     ym1
        move.w  DRV_FX_FREQ, %d0
        bsr     fx_freq
        move.b  #0x2B, %d1
        moveq   #0, %d2
        tst.w   %d3
        beq.s   1f
        move.b  #0x2A, %d1
        move.b  %d3, %d2
        bsr     ym1
        move.b  #0x2B, %d1
        move.b  #0x80, %d2
1:      bsr     ym1
        move.b  #0x28, %d1
        move.b  #0xF2, %d2
        bra     ym1

        .even
stop_list:
        .byte   0x28, 0x00, 0x28, 0x01, 0x28, 0x02, 0x2B, 0x00, 0xFF
        .even
| One sine carrier (operator 4, algorithm 7), fastest attack and release.
voice_ch2:
        .byte   0xB1, 0x07, 0xB5, 0xC0
        .byte   0x31, 0x01, 0x35, 0x01, 0x39, 0x01, 0x3D, 0x01
        .byte   0x41, 0x7F, 0x45, 0x7F, 0x49, 0x7F
        .byte   0x51, 0x1F, 0x55, 0x1F, 0x59, 0x1F, 0x5D, 0x1F
        .byte   0x61, 0x00, 0x65, 0x00, 0x69, 0x00, 0x6D, 0x00
        .byte   0x71, 0x00, 0x75, 0x00, 0x79, 0x00, 0x7D, 0x00
        .byte   0x81, 0x0F, 0x85, 0x0F, 0x89, 0x0F, 0x8D, 0x0F
        .byte   0xFF
voice_ch3:
        .byte   0xB2, 0x07, 0xB6, 0xC0
        .byte   0x32, 0x01, 0x36, 0x01, 0x3A, 0x01, 0x3E, 0x01
        .byte   0x42, 0x7F, 0x46, 0x7F, 0x4A, 0x7F, 0x4E, 0x06
        .byte   0x52, 0x1F, 0x56, 0x1F, 0x5A, 0x1F, 0x5E, 0x1F
        .byte   0x62, 0x00, 0x66, 0x00, 0x6A, 0x00, 0x6E, 0x00
        .byte   0x72, 0x00, 0x76, 0x00, 0x7A, 0x00, 0x7E, 0x00
        .byte   0x82, 0x0F, 0x86, 0x0F, 0x8A, 0x0F, 0x8E, 0x0F
        .byte   0xFF
        .even

| The menu effects: command word, block << 11 + F-number, F-number step a
| frame, frames, DAC level (0 none).
effect_table:
        .word   598, (5 << 11) + 0x2A0, 0, 6, 0    | move: a short blip
        .word   839, (5 << 11) + 0x280, 20, 10, 0  | select: rising
        .word   938, (5 << 11) + 0x300, -8, 45, 0  | back: falling, longer than a recording
        .word   595, (3 << 11) + 0x200, 0, 15, 0xC0 | refused: low, over a DC offset
        .word   0

        .org    0x42A
| Command entry body.
sound_title_note:
        movem.l %d1-%d4/%a0-%a1, -(%sp)
        move.l  %d0, DRV_CMD_D0
        addq.w  #1, DRV_CMDS
        move.w  DRV_LOG_N, %d1
        andi.w  #31, %d1
        add.w   %d1, %d1
        lea     DRV_LOG, %a0
        move.w  %d0, (%a0,%d1.w)
        addq.w  #1, DRV_LOG_N
        tst.w   %d0
        bne.s   1f
        bsr     drv_stop
        bra.s   9f
1:      move.w  %d0, %d1
        lsr.w   #8, %d1
        cmpi.w  #1, %d1
        bne.s   2f
        moveq   #0, %d3
        move.b  %d0, %d3
        cmpi.w  #34, %d3
        bcc.s   9f
        bsr     drv_song
        bra.s   9f
2:      lea     effect_table, %a0
3:      move.w  (%a0), %d1
        beq.s   4f
        cmp.w   %d1, %d0
        bne.s   5f
        bsr     drv_effect
        bra.s   9f
5:      lea     10(%a0), %a0
        bra.s   3b
4:      cmpi.w  #0x7F00, %d0
        bne.s   6f
        move.w  #19000, %d1             | about 1.5 frames of 488 x 262 cycles
7:      dbra    %d1, 7b
        bra.s   9f
6:      cmpi.w  #0x7F01, %d0
        bne.s   9f
8:      bra.s   8b                      | never returns
9:      move.l  DRV_CMD_D0, %d0
        movem.l (%sp)+, %d1-%d4/%a0-%a1
        rts

        .even
| Per song: frames it sounds (0 endless), the carrier's level (TL) and the
| F-number of its first note (block 4).
song_length:
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33
        .if     \n == 33
        .word   0
        .elseif \n == TITLE_SONG
        .word   270 - 91
        .else
        .word   60 * (4 + \n % 3) - 91
        .endif
        .endr
song_fnum:
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33
        .word   500 + 12 * \n
        .endr
song_level:
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33
        .if     \n == 31
        .byte   0x7F
        .else
        .byte   \n / 2
        .endif
        .endr
        .even
