/*
** The video display processor: its memories and registers behind the
** 68000 ports, the colour pipeline that turns CRAM words into screen
** colours, the mode 5 line renderer and the layered capture of each frame
** (`hd_frame`) that the HD renderer rebuilds pictures from.
*/
#ifndef SV_VDP_H
#define SV_VDP_H

#include <cstddef>
#include <cstdint>

/* ---- state (vdp_ports.cpp) ---- */

/* Register numbers, the indexes of vdp.reg, and below them the bits that
** select what the VDP does. */
enum {
    VDP_REG_MODE1 = 0,
    VDP_REG_MODE2 = 1,
    VDP_REG_PLANE_A = 2,     /* bits 3-5: plane A's name table / 0x2000 */
    VDP_REG_WINDOW = 3,      /* the window's name table / 0x400 */
    VDP_REG_PLANE_B = 4,     /* bits 0-2: plane B's name table / 0x2000 */
    VDP_REG_SPRITES = 5,     /* the sprite table / 0x200 */
    VDP_REG_BACKDROP = 7,    /* backdrop colour index, bits 0-5 */
    VDP_REG_HINT = 10,       /* lines between H-ints */
    VDP_REG_MODE3 = 11,
    VDP_REG_MODE4 = 12,
    VDP_REG_HSCROLL = 13,    /* the horizontal scroll table / 0x400 */
    VDP_REG_AUTO_INC = 15,   /* added to the port address after each data access */
    VDP_REG_PLANE_SIZE = 16, /* bits 0-1 width, 4-5 height */
    VDP_REG_WINDOW_X = 17,
    VDP_REG_WINDOW_Y = 18,
    VDP_REG_DMA_LEN_LO = 19, /* the DMA length in words */
    VDP_REG_DMA_LEN_HI = 20,
    VDP_REG_DMA_SRC_LO = 21, /* the source / 2; for a copy, the VRAM source */
    VDP_REG_DMA_SRC_MID = 22,
    VDP_REG_DMA_SRC_HI = 23, /* bits 0-6 of the source, bits 6-7 the DMA kind */
    VDP_REGS = 24,
};
enum : uint8_t {
    VDP_MODE1_HINT = 0x10,          /* register 0: H-int enabled */
    VDP_MODE2_DISPLAY = 0x40,       /* register 1: display on */
    VDP_MODE2_VINT = 0x20,          /* V-int enabled */
    VDP_MODE2_DMA = 0x10,           /* DMA enabled */
    VDP_MODE2_V30 = 0x08,           /* 30 rows, 240 lines */
    VDP_MODE3_VSCROLL_2CELL = 0x04, /* register 11: vertical scroll per 2 cells */
    VDP_MODE3_HSCROLL = 0x03,       /* horizontal scroll: 0 whole, 2 per cell, 3 per line */
    VDP_MODE4_H40 = 0x81,           /* register 12: 40 cells (either bit) */
    VDP_MODE4_SHADOW = 0x08,        /* shadow and highlight */
    VDP_WINDOW_AFTER = 0x80,        /* registers 17, 18: window right of / below the split */
    VDP_WINDOW_SPLIT = 0x1F,        /* split in units of 2 cells / 8 lines */
    VDP_DMA_FROM_VDP = 0x80,        /* register 23: a fill or copy, not from the 68000 */
    VDP_DMA_KIND = 0xC0,            /* both bits: a VRAM copy */
};
/* The 68000 cycle of a line (of 488) from which the status register shows
** H-blank; the machine ends its first slice of a line there. */
enum { VDP_HBLANK_CYCLE = 404, VDP_LINE_CYCLES = 488 };
/* The console pixel's width against its height in the 40-cell mode (the
** picture is 320 pixels of this width to 224 lines of height 1). */
constexpr double VDP_PIXEL_ASPECT = 0.9333333333333332;

/* Saved whole by save states; the offsets are a file layout. */
struct vdp_state {
    uint8_t vram[65536];   /* console byte order: high byte of a word at the even address */
    uint16_t cram[64];     /* colour words, always & 0x0EEE */
    uint16_t vsram[40];    /* vertical scroll, always & 0x07FF */
    uint8_t reg[VDP_REGS];
    uint16_t address;      /* advanced by register 15 after every data access */
    uint8_t code;          /* CD0-CD5 of the last command */
    uint8_t second_pending; /* 1 between the two words of a command */
    uint8_t fill_pending;  /* 1 while a VRAM fill waits for its data word */
    uint8_t reserved0[3];
    uint16_t status;       /* kept bits 5 (collision) and 6 (overflow) */
    uint8_t reserved1[2];
    int32_t line;          /* scanline being emulated, set by the machine driver */
    int32_t hint_counter;  /* kept by the machine driver */
    uint8_t vint_pending;
    uint8_t hint_pending;
    uint8_t reserved2[10];
};
static_assert(sizeof(vdp_state) == 65800);
static_assert(offsetof(vdp_state, cram) == 65536);
static_assert(offsetof(vdp_state, vsram) == 65664);
static_assert(offsetof(vdp_state, reg) == 65744);
static_assert(offsetof(vdp_state, address) == 65768);
static_assert(offsetof(vdp_state, status) == 65776);
static_assert(offsetof(vdp_state, line) == 65780);

extern vdp_state vdp;

/* Written by the shell when it applies the settings. */
struct vdp_options {
    int widescreen;          /* extra width per side in pixels, 0-80, even */
    uint8_t no_sprite_limit;
    uint8_t sides_masked;    /* set once per frame by the shell */
    int hide_layers;         /* bit 0 plane A, bit 1 plane B, bit 2 sprites */
    uint8_t capture;         /* fill hd_frame */
    uint8_t outfit;
    uint8_t texpack;
    int color_tone;          /* 0 Original, 1 Warm, 2 Cool, 3 Vivid */
    int color_blind;         /* 0 off, 1 protanopia, 2 deuteranopia, 3 tritanopia */
};

extern vdp_options vdp_opts;

/* VRAM write trace window; tracing is on while lo < hi. */
extern uint32_t vdp_trace_lo, vdp_trace_hi;
/* The 68000's previous PC for trace lines; set by whoever runs the core
** (the console library does not link it). Null prints 0. */
extern uint32_t (*vdp_trace_pc)(void);

enum { VDP_STATE_SIZE = 65800 };
/* The record in its saved byte layout, and back. */
void vdp_state_pack(uint8_t out[VDP_STATE_SIZE]);
void vdp_state_unpack(const uint8_t in[VDP_STATE_SIZE]);
struct state_stream;
/* The VDP's block of a save state, through the state stream. */
void vdp_state_io(state_stream *stream);

/* Clears the whole record. */
void vdp_reset(void);
/* Port access at 0xC00000-0xC0001F; only address bits 0-4 count. */
uint32_t vdp_read16(uint32_t address);
void vdp_write16(uint32_t address, uint32_t value);
uint32_t vdp_read8(uint32_t address);
void vdp_write8(uint32_t address, uint32_t value);
/* 320 in 40-cell mode, else 256. */
int vdp_screen_width(void);
/* 240 in 30-row mode, else 224. */
int vdp_screen_height(void);
/* The interrupt level the VDP presents: 6, 4 or 0. */
int vdp_irq_level(void);
/* The VRAM copy of registers 19-22 to the port address. */
void dma_copy(void);

/* ---- colour pipeline (vdp_color.cpp) ---- */

extern const uint8_t LEVEL_NORMAL[8], LEVEL_SHADOW[8], LEVEL_HIGHLIGHT[8];
/* By level (0 shadow, 1 normal, 2 highlight) and colour B × 64 + G × 8 + R. */
extern uint32_t rgb_lut[3][512];
extern int lut_tone, lut_blind;

/* Rebuilds rgb_lut when the tone or colour-blind mode of vdp_opts differs
** from what it was built for. The shell calls it on the main thread after
** changing the settings; nothing inside a line does. Only the thread that
** drives the console may (the line renderer reads the table). */
void vdp_color_refresh(void);
/* Fills a table laid out as rgb_lut for a colour tone and colour-blind
** mode (each taken & 3), touching nothing else: the table of a caller that
** must not change the console's, such as a preview. */
void vdp_color_build(uint32_t table[3][512], int tone, int blind);
/* vdp_compose and vdp_color_rgb through such a table. */
uint32_t vdp_compose_in(const uint32_t table[3][512], uint32_t a, uint32_t b, uint32_t s, uint16_t backdrop,
                        uint8_t sh);
uint32_t vdp_color_rgb_in(const uint32_t table[3][512], uint16_t color);
/* 0x00RRGGBB of a CRAM word at level 0-2, from the current table. */
uint32_t rgb(uint16_t color, int level);
uint32_t vdp_color_rgb(uint16_t color);
/* Plain normal level, never graded. */
uint32_t vdp_color_raw(uint16_t color);
/* The visible colour of one position from three layer_pixel words and the
** backdrop CRAM word, with shadow/highlight when sh is non-zero. */
uint32_t vdp_compose(uint32_t a, uint32_t b, uint32_t s, uint16_t backdrop, uint8_t sh);
/* vdp_compose over n positions. */
void vdp_compose_row(const uint32_t *a, const uint32_t *b, const uint32_t *s, uint16_t backdrop,
                     uint8_t sh, uint32_t *out, int n);
/* vdp_compose over n positions given as line-buffer bytes (bits 0-3 index,
** 4-5 palette, 6 priority, 7 ignored) under the given CRAM: the same
** colours as composing their layer words, without building them. */
void vdp_compose_line(const uint8_t *a, const uint8_t *b, const uint8_t *s, const uint16_t cram[64],
                      uint16_t backdrop, uint8_t sh, uint32_t *out, int n);
/* vdp_compose_line and, when wa is not null, the capture's layer words of
** the same bytes into wa, wb and ws (the sprite byte without bit 7), in
** one pass over the line buffers. */
void vdp_compose_capture(const uint8_t *a, const uint8_t *b, const uint8_t *s, const uint16_t cram[64],
                         uint16_t backdrop, uint8_t sh, uint32_t *out, uint32_t *wa, uint32_t *wb, uint32_t *ws,
                         int n);
/* Vector paths of the line work: 0 none, 1 AVX2, 2 AVX-512. The line work
** takes the lower of vdp_line_vector and vdp_line_vector_best, the widest
** this CPU has; vdp_line_vector starts at 2. */
enum { VDP_VECTOR_NONE = 0, VDP_VECTOR_AVX2 = 1, VDP_VECTOR_AVX512 = 2 };
extern const int vdp_line_vector_best;
extern int vdp_line_vector;

/* ---- line renderer (vdp_render.cpp) ---- */

/* Draws visible line 0-239 into row (256 or 320 plus twice the extra
** width pixels of 0x00RRGGBB) and, while capturing, fills hd_frame. */
void vdp_render_line(int line, uint32_t *row);

/* ---- hero outfit (vdp_outfit.cpp) ---- */

/* Filled by the outfit editor between frames, per zone (0 head, 1 body,
** 2 feet) and CRAM index: the replacement colour in CRAM form (-1 keeps
** the game's), its animation (0 still, 1 band, 2 pulse, 3 colour wheel,
** 4 fire) and the reference brightness it was chosen against (0 = none). */
extern int16_t vdp_outfit_pick[3][64];
extern uint8_t vdp_outfit_anim[3][64];
extern uint8_t vdp_outfit_ref[64];

/* The hero as the last frame with a hero box showed him: 128 x 128 bytes
** of palette * 16 + index (0 = none, row stride 128), the CRAM of that
** frame, the box's size (0 until he has been seen; vdp_reset clears it)
** and its left and top on the console picture. */
extern uint8_t vdp_player[128 * 128];
extern uint16_t vdp_player_cram[64];
extern int vdp_player_w, vdp_player_h, vdp_player_x, vdp_player_y;

/* The replacement for one CRAM entry: `color` animated by `anim` at `line`
** pixels above the hero box's bottom in outfit frame `frame`, then shaded
** to follow the brightness of the game's colour `game` against `ref`
** (ref <= 0: not shaded). Result in CRAM form. */
uint16_t vdp_outfit_color(int color, int anim, uint16_t game, int ref, int line, int frame);
/* The shading step of vdp_outfit_color alone. */
uint16_t vdp_outfit_shade(int color, uint16_t game, int ref);

/* ---- capture record (vdp_capture.cpp) ---- */

/* bits 0-15 CRAM colour, 16-19 index, 20-21 palette, 22 priority,
** 23 window pixel (plane A only), 24-31 zero. */
typedef uint32_t layer_pixel;
/* bits 0-2 tile column, 3-5 tile row, 6 vflip, 7 hflip, 8-23 pack image. */
typedef uint32_t tile_key_word;

struct hd_sprite_image {
    uint8_t shown;
    uint8_t pad0[3];
    int32_t order;
    int32_t x, y;
    int32_t width, height;
    int32_t shift;
    uint16_t attr;
    uint8_t hero;
    uint8_t resting;
    layer_pixel px[32][32];
    tile_key_word key[32][32];
};
static_assert(sizeof(hd_sprite_image) == 8224);
static_assert(offsetof(hd_sprite_image, order) == 4);
static_assert(offsetof(hd_sprite_image, shift) == 24);
static_assert(offsetof(hd_sprite_image, attr) == 28);
static_assert(offsetof(hd_sprite_image, hero) == 30);
static_assert(offsetof(hd_sprite_image, resting) == 31);
static_assert(offsetof(hd_sprite_image, px) == 32);
static_assert(offsetof(hd_sprite_image, key) == 4128);

enum { HD_ROWS = 240, HD_COLS = 480, HD_SPRITES = 80 };

/* Line flags. */
enum { HD_LINE_DRAWN = 1, HD_LINE_SH = 2, HD_LINE_VS2 = 4 };

/* Written whole into preview files: the layout is a file format. */
struct hd_source_frame {
    int32_t width, height, extra;
    uint8_t sides_masked;
    uint8_t pad0[3];
    layer_pixel a[HD_ROWS][HD_COLS];
    layer_pixel b[HD_ROWS][HD_COLS];
    layer_pixel s[HD_ROWS][HD_COLS];
    tile_key_word key_a[HD_ROWS][HD_COLS];
    tile_key_word key_b[HD_ROWS][HD_COLS];
    tile_key_word key_s[HD_ROWS][HD_COLS];
    int16_t backdrop[HD_ROWS];
    uint8_t flags[HD_ROWS];
    uint16_t hscroll_a[HD_ROWS], hscroll_b[HD_ROWS];
    uint16_t vscroll_a[HD_ROWS], vscroll_b[HD_ROWS];
    hd_sprite_image sprite[HD_SPRITES];
    int32_t sprite_count;
    uint8_t masking;
    uint8_t pad1[3];
};
/* Preview files carry this size; a different layout must change it. */
static_assert(sizeof(hd_source_frame) == 3425384);
static_assert(offsetof(hd_source_frame, sides_masked) == 12);
static_assert(offsetof(hd_source_frame, a) == 16);
static_assert(offsetof(hd_source_frame, b) == 460816);
static_assert(offsetof(hd_source_frame, s) == 921616);
static_assert(offsetof(hd_source_frame, key_a) == 1382416);
static_assert(offsetof(hd_source_frame, key_b) == 1843216);
static_assert(offsetof(hd_source_frame, key_s) == 2304016);
static_assert(offsetof(hd_source_frame, backdrop) == 2764816);
static_assert(offsetof(hd_source_frame, flags) == 2765296);
static_assert(offsetof(hd_source_frame, hscroll_a) == 2765536);
static_assert(offsetof(hd_source_frame, hscroll_b) == 2766016);
static_assert(offsetof(hd_source_frame, vscroll_a) == 2766496);
static_assert(offsetof(hd_source_frame, vscroll_b) == 2766976);
static_assert(offsetof(hd_source_frame, sprite) == 2767456);
static_assert(offsetof(hd_source_frame, sprite_count) == 3425376);
static_assert(offsetof(hd_source_frame, masking) == 3425380);

extern hd_source_frame hd_frame;
/* Counts captured frames; caches of the HD renderer key on it. */
extern int hd_serial;

/* The renderer's side of the capture; each is a no-op unless capturing. */
void vdp_capture_frame_start(int width, int extra, uint8_t sides_masked);
void vdp_capture_line_start(int line, uint16_t backdrop, uint16_t hs_a, uint16_t hs_b);
void vdp_capture_line_end(int line, uint8_t flags, const layer_pixel *a, const layer_pixel *b,
                          const layer_pixel *s, const tile_key_word *ka, const tile_key_word *kb,
                          const tile_key_word *ks, int n);
/* Opens sprite record n unless it is open this frame. */
void vdp_capture_sprite_open(int n, int order, int x, int y, int width, int height, int shift,
                             uint16_t attr, uint8_t hero);
void vdp_capture_sprite_pixel(int n, int row, int column, layer_pixel px, tile_key_word key);

/* ---- services of the layers above that the VDP asks ----
** The program connects them at start (the machine driver connects its
** line position in machine_reset). Until then each answers as if nothing
** were known: no owners, no hero, no pack images, line position 0. */
struct vdp_services {
    /* Marks the table entries of the hero's sprites (motion_player_entries). */
    void (*player_entries)(const uint8_t *entries, int n, uint8_t marks[80]);
    /* True when a game object owns hardware sprite i this frame (motion_entry_owner). */
    bool (*entry_owner)(int sprite, uint32_t *address, uint16_t *id);
    /* Pack image of a tile in a palette, 0 = none (texpack_tile). */
    uint16_t (*pack_tile)(int tile, int palette);
    /* The texture packs' frame stamp (texpack_frame). */
    void (*pack_frame)(void);
    /* Unscaled 68000 cycles elapsed in the current line (machine_cycles_in_line). */
    int (*cycles_in_line)(void);
};
extern vdp_services vdp_hooks;
/* The PSG's port. */
void psg_write(uint8_t value);

#endif
