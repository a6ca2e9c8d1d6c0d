/*
** Text rasteriser. Owns the FreeType library, the fontconfig configuration
** and two caches: the opened font files (one FT_Face per file and index)
** and the resolved requests (one chain of faces per family name and
** weight, looked up through fontconfig once). A request's chain is its own
** face, then DejaVu Sans for symbols and arrows, then a Japanese face.
** Text is measured and drawn one UTF-16 unit at a time, so no kerning and
** no shaping: the same layout rule as the Windows build of the program.
*/
#include "text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace {

struct text_file {
    std::string path;
    int index;
    FT_Face ft;
    int cur_size;
};

struct text_link {
    text_file* file;
    bool embolden;
};

constexpr int TEXT_CHAIN_MAX = 3;

struct text_font {
    std::string name;
    int weight;
    text_link chain[TEXT_CHAIN_MAX];
    int count;
};

struct text_glyph {
    const text_link* link;
    FT_UInt index;
    int advance;
};

/* Largest size and mask side accepted, to keep allocations sane. */
enum { TEXT_SIZE_MAX = 2048, TEXT_SIDE_MAX = 1 << 16 };

/* Cache capacities; a full cache is emptied and starts again. */
constexpr int TEXT_FONTS_MAX = 64;
constexpr int TEXT_FILES_MAX = TEXT_FONTS_MAX * TEXT_CHAIN_MAX;

}  // namespace

static FT_Library text_ft;
static FcConfig* text_fc;
static bool text_ready;
// Plain arrays, not containers: nothing is destroyed at exit behind the
// FreeType library's back.
static text_file* text_files[TEXT_FILES_MAX];
static int text_file_count;
static text_font* text_fonts[TEXT_FONTS_MAX];
static int text_font_count;

static bool text_start()
{
    if (text_ready) return true;
    if (!text_ft && FT_Init_FreeType(&text_ft) != 0) {
        text_ft = nullptr;
        return false;
    }
    if (!text_fc) text_fc = FcInitLoadConfigAndFonts();
    if (!text_fc) return false;
    text_ready = true;
    return true;
}

static void text_forget_fonts()
{
    for (int i = 0; i < text_font_count; i++) delete text_fonts[i];
    text_font_count = 0;
}

static void text_close_files()
{
    text_forget_fonts();
    for (int i = 0; i < text_file_count; i++) {
        FT_Done_Face(text_files[i]->ft);
        delete text_files[i];
    }
    text_file_count = 0;
}

void text_shutdown()
{
    text_close_files();
    // The fontconfig configuration stays: loading it a second time in one
    // process leaks inside fontconfig's parser.
    if (text_ft) FT_Done_FreeType(text_ft);
    text_ft = nullptr;
    text_ready = false;
}

/* Strict UTF-8 to UTF-16: no overlong forms, no encoded surrogates, nothing
** above U+10FFFF. Returns the unit count, or -1 when the input is invalid or
** needs more than `cap` units. */
static int text_utf16(const char* s, uint16_t* out, int cap)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    int n = 0;
    while (*p) {
        uint32_t c = *p++;
        int more;
        uint32_t min;
        if (c < 0x80) { more = 0; min = 0; }
        else if ((c & 0xE0) == 0xC0) { c &= 0x1F; more = 1; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { c &= 0x0F; more = 2; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { c &= 0x07; more = 3; min = 0x10000; }
        else return -1;
        for (int k = 0; k < more; k++) {
            if ((*p & 0xC0) != 0x80) return -1;
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
        int need = c >= 0x10000 ? 2 : 1;
        if (n + need > cap) return -1;
        if (need == 2) {
            c -= 0x10000;
            out[n++] = static_cast<uint16_t>(0xD800 + (c >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = static_cast<uint16_t>(c);
        }
    }
    return n;
}

static bool text_same_name(const char* a, const char* b)
{
    for (;; a++, b++) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

/* fontconfig's best match for the families (in order of preference),
** weight and language; nullptr when nothing matches at all. */
static FcPattern* text_match(const char* const* families, int nfam, int weight, const char* lang)
{
    FcPattern* p = FcPatternCreate();
    if (!p) return nullptr;
    for (int i = 0; i < nfam; i++)
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(families[i]));
    if (lang) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(p, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(text_fc, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* m = FcFontMatch(text_fc, p, &res);
    FcPatternDestroy(p);
    return m;
}

static bool text_has_family(FcPattern* m, const char* family)
{
    FcChar8* name;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; i++)
        if (text_same_name(reinterpret_cast<const char*>(name), family)) return true;
    return false;
}

static text_file* text_open(const char* path, int index)
{
    for (int i = 0; i < text_file_count; i++)
        if (text_files[i]->index == index && text_files[i]->path == path) return text_files[i];
    if (text_file_count == TEXT_FILES_MAX) return nullptr;
    FT_Face ft;
    if (FT_New_Face(text_ft, path, index, &ft) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ft)) {
        FT_Done_Face(ft);
        return nullptr;
    }
    text_file* f = new text_file{path, index, ft, 0};
    text_files[text_file_count++] = f;
    return f;
}

/* Adds the matched face to the chain unless it cannot be opened. */
static void text_link_match(text_font* font, FcPattern* m)
{
    if (!m || font->count >= TEXT_CHAIN_MAX) return;
    FcChar8* file;
    int index = 0;
    FcBool bold = FcFalse;
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch) return;
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetBool(m, FC_EMBOLDEN, 0, &bold);
    text_file* f = text_open(reinterpret_cast<const char*>(file), index);
    if (!f) return;
    font->chain[font->count++] = text_link{f, bold == FcTrue};
}

/* The first of the families that the system has, else fontconfig's nearest
** match to the first one (the way GDI substitutes a missing face). */
static FcPattern* text_match_first(const char* const* families, int nfam, int weight)
{
    FcPattern* first = nullptr;
    for (int i = 0; i < nfam; i++) {
        FcPattern* m = text_match(&families[i], 1, weight, nullptr);
        if (!m) continue;
        if (text_has_family(m, families[i])) {
            if (first) FcPatternDestroy(first);
            return m;
        }
        if (!first) first = m;
        else FcPatternDestroy(m);
    }
    return first;
}

static text_font* text_resolve(const char* name, int weight)
{
    for (int i = 0; i < text_font_count; i++)
        if (text_fonts[i]->weight == weight && text_fonts[i]->name == name) return text_fonts[i];
    if (text_font_count == TEXT_FONTS_MAX) text_forget_fonts();
    if (text_file_count > TEXT_FILES_MAX - TEXT_CHAIN_MAX) text_close_files();

    text_font* font = new text_font{name, weight, {}, 0};
    static const char* const palatino[] = {"P052", "TeX Gyre Pagella"};
    static const char* const segoe[] = {"Open Sans", "Noto Sans"};
    const char* const* fams = &name;
    int nfam = 1;
    int w = weight;
    if (text_same_name(name, "Palatino Linotype")) {
        fams = palatino;
        nfam = 2;
    } else if (text_same_name(name, "Segoe UI")) {
        fams = segoe;
        nfam = 2;
    } else if (text_same_name(name, "Segoe UI Semibold")) {
        // The family is the semibold face itself; heavier requests still win.
        fams = segoe;
        nfam = 2;
        if (w < 600) w = 600;
    }
    FcPattern* m = text_match_first(fams, nfam, w);
    text_link_match(font, m);
    if (m) FcPatternDestroy(m);

    static const char* const symbols[] = {"DejaVu Sans"};
    m = text_match(symbols, 1, w, nullptr);
    if (m && text_has_family(m, symbols[0])) text_link_match(font, m);
    if (m) FcPatternDestroy(m);

    static const char* const japanese[] = {"Noto Sans CJK JP", "IPAPGothic", "IPAGothic",
                                           "VL PGothic", "TakaoPGothic"};
    m = text_match(japanese, 5, w, "ja");
    FcCharSet* cs;
    if (m && FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, 0x65E5))
        text_link_match(font, m);
    if (m) FcPatternDestroy(m);

    text_fonts[text_font_count++] = font;
    return font;
}

static void text_size(text_file* f, int size)
{
    if (f->cur_size == size) return;
    FT_Set_Pixel_Sizes(f->ft, 0, static_cast<FT_UInt>(size));
    f->cur_size = size;
}

/* Ascent and total height in pixels, from the Windows metrics where the
** font has them (what GDI reports), else FreeType's own. */
static void text_metrics(FT_Face ft, int size, int* ascent, int* height)
{
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0 && ft->units_per_EM) {
        long em = ft->units_per_EM;
        int a = static_cast<int>((os2->usWinAscent * static_cast<long>(size) + em / 2) / em);
        int d = static_cast<int>((os2->usWinDescent * static_cast<long>(size) + em / 2) / em);
        *ascent = a;
        *height = a + d;
        return;
    }
    int a = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
    int d = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
    *ascent = a;
    *height = a + d;
}

/* Loads the unit's glyph into its face's slot; false when it has no outline. */
static bool text_load(const text_glyph& g)
{
    FT_Face ft = g.link->file->ft;
    if (FT_Load_Glyph(ft, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    if (g.link->embolden) FT_GlyphSlot_Embolden(ft->glyph);
    return true;
}

/* The face of the chain that has the unit, else the first face's missing
** glyph box. Surrogate halves never map to a glyph. */
static text_glyph text_pick(const text_font* font, uint16_t unit)
{
    if (unit < 0xD800 || unit > 0xDFFF) {
        for (int i = 0; i < font->count; i++) {
            FT_UInt gi = FT_Get_Char_Index(font->chain[i].file->ft, unit);
            if (gi) return text_glyph{&font->chain[i], gi, 0};
        }
    }
    return text_glyph{&font->chain[0], 0, 0};
}

static void text_blit(uint8_t* canvas, int cw, int ch, const FT_Bitmap& bm, int x0, int y0)
{
    for (unsigned r = 0; r < bm.rows; r++) {
        int y = y0 + static_cast<int>(r);
        if (y < 0 || y >= ch) continue;
        const unsigned char* src = bm.buffer + static_cast<long>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; c++) {
            int x = x0 + static_cast<int>(c);
            if (x < 0 || x >= cw) continue;
            unsigned s;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                s = (src[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
            else
                s = src[c];
            uint8_t& d = canvas[static_cast<size_t>(y) * cw + x];
            d = static_cast<uint8_t>(d + ((255 - d) * s + 127) / 255);
        }
    }
}

text_mask text_render(const char* text, const char* face, int size, int weight, int spacing)
{
    text_mask out{0, 0, nullptr, 0};
    if (!text || size < 1 || size > TEXT_SIZE_MAX) return out;
    uint16_t units[TEXT_MAX_UNITS];
    int n = text_utf16(text, units, TEXT_MAX_UNITS);
    if (n <= 0) return out;
    // A face name that does not fit is no name: the default face.
    uint16_t face_units[TEXT_FACE_MAX];
    const char* name = face && text_utf16(face, face_units, TEXT_FACE_MAX) >= 0 ? face : "";
    if (weight <= 0) weight = 400;
    if (weight > 1000) weight = 1000;
    if (!text_start()) return out;

    const text_font* font = text_resolve(name, weight);
    if (font->count == 0) return out;
    for (int i = 0; i < font->count; i++) text_size(font->chain[i].file, size);

    static text_glyph glyphs[TEXT_MAX_UNITS];
    long long sum = 0;
    for (int i = 0; i < n; i++) {
        glyphs[i] = text_pick(font, units[i]);
        int adv = 0;
        if (text_load(glyphs[i])) adv = static_cast<int>((glyphs[i].link->file->ft->glyph->advance.x + 32) >> 6);
        glyphs[i].advance = adv + spacing;
        sum += glyphs[i].advance;
    }

    int ascent, fheight;
    text_metrics(font->chain[0].file->ft, size, &ascent, &fheight);
    long long cw = sum + 3LL * size + 4, ch = fheight + 2LL;
    if (cw <= 0 || ch <= 0 || cw > TEXT_SIDE_MAX || ch > TEXT_SIDE_MAX) return out;
    std::vector<uint8_t> canvas(static_cast<size_t>(cw * ch), 0);

    long long pen = 2;
    for (int i = 0; i < n; i++) {
        const text_glyph& g = glyphs[i];
        if (text_load(g)) {
            FT_GlyphSlot slot = g.link->file->ft->glyph;
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && pen > -TEXT_SIDE_MAX && pen < TEXT_SIDE_MAX)
                text_blit(canvas.data(), static_cast<int>(cw), static_cast<int>(ch), slot->bitmap,
                          static_cast<int>(pen) + slot->bitmap_left, 1 + ascent - slot->bitmap_top);
        }
        pen += g.advance;
    }

    int m = 0;
    for (long long y = 0; y < ch; y++)
        for (long long x = cw - 1; x > m; x--)
            if (canvas[static_cast<size_t>(y * cw + x)]) {
                m = static_cast<int>(x);
                break;
            }

    long long w = m + 3LL;
    if (sum + 4 > w) w = sum + 4;
    if (w > cw) w = cw;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(ch);
    out.baseline = ascent + 1;
    out.mask = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w * ch)));
    if (out.mask)
        for (long long y = 0; y < ch; y++)
            std::memcpy(out.mask + y * w, canvas.data() + y * cw, static_cast<size_t>(w));
    return out;
}

void text_free(text_mask* mask)
{
    if (!mask) return;
    std::free(mask->mask);
    mask->mask = nullptr;
}
