/*
** Raw deflate decoder (RFC 1951) and the PNG reader built on it. Bit-serial
** canonical Huffman decoding without lookup tables; strict about structure,
** blind to checksums (neither Adler-32 nor chunk CRCs are checked).
*/
#include "png.h"

#include "file_io.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bits taken from the input but not yet used wait in the low end of bits, with count saying how
// many. Bytes are fetched only on demand, so fewer than 8 remain after a call of get_bits that
// consumes any.
struct bit_reader {
    const uint8_t *in, *end;
    uint32_t bits;
    int count;
    bool overrun;
};

// A code without its bit patterns: counts[len] is how many codes have that length, and symbols
// lists the used symbols by length, then by value. That order is all decode needs. 288 entries fit
// the largest alphabet, literals and lengths.
struct huff_table {
    uint16_t counts[16];
    uint16_t symbols[288];
};

/* Takes n bits (n <= 16), least significant first. Past the end of the
** input it yields zeros and sets the overrun flag. */
uint32_t get_bits(bit_reader *r, int n)
{
    // With n = 0 nothing is read and 0 comes back, which the length and distance codes without
    // extra bits rely on.
    while (r->count < n) {
        uint32_t byte = 0;
        if (r->in < r->end)
            byte = *r->in++;
        else
            r->overrun = true;
        r->bits |= byte << r->count;
        r->count += 8;
    }
    uint32_t v = r->bits & ((1u << n) - 1);
    r->bits >>= n;
    r->count -= n;
    return v;
}

// Appends one byte, doubling the buffer from 64 KiB as needed. A cap of 0 means no limit. On
// failure the bytes so far stay in b, so whoever owns the buffer still frees it.
bool put_byte(inflate_buffer *b, uint8_t v)
{
    // Raised only when a byte beyond the cap arrives, which lets png_decode tell a full picture
    // from a broken stream.
    if (b->cap && b->count == b->cap) {
        b->cap_reached = true;
        return false;
    }
    if (b->count == b->capacity) {
        size_t cap = b->capacity ? b->capacity * 2 : 65536;
        uint8_t *p = (uint8_t *)std::realloc(b->bytes, cap);
        if (!p)
            return false;
        b->bytes = p;
        b->capacity = cap;
    }
    b->bytes[b->count++] = v;
    return true;
}

// Counting sort of symbols by code length; a length of 0 marks an unused symbol. Lengths {2, 1, 0,
// 2} give counts[1] = 1, counts[2] = 2 and symbols {1, 0, 3}, which stand for the codes 0, 10 and
// 11.
void huff_build(huff_table *t, const uint8_t *lengths, int n)
{
    std::memset(t->counts, 0, sizeof t->counts);
    for (int i = 0; i < n; i++)
        t->counts[lengths[i]]++;
    t->counts[0] = 0;
    uint16_t offset[16];
    offset[1] = 0;
    for (int len = 1; len < 15; len++)
        offset[len + 1] = (uint16_t)(offset[len] + t->counts[len]);
    for (int i = 0; i < n; i++)
        if (lengths[i])
            t->symbols[offset[lengths[i]]++] = (uint16_t)i;
}

/* Canonical decode, one bit per step; -1 when no code of length <= 15 fits. */
int decode(bit_reader *r, const huff_table *t)
{
    // first is the lowest code of the current length and index the place of its symbol. With the
    // symbols {1, 0, 3} above, the bits 1, 1 fail at length 1, which moves index to 1 and first to
    // 2; at length 2 the code is 3, so the result is symbols[1 + (3 - 2)] = 3.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; len++) {
        code |= (int)get_bits(r, 1);
        int count = t->counts[len];
        if (code - count < first)
            return t->symbols[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

// Smallest match length for each symbol from 257 up; len_extra says how many further bits are
// added to it. Symbol 266 is entry 9: 13 plus one bit, so 13 or 14.
const uint16_t len_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t len_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: code 4 is 5 plus one bit, so 5 or 6.
const uint16_t dist_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code-length code; the ones left off
// the end stay 0.
const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The tables for block type 1 are the same for every stream, so they are built at the first such
// block and kept.
huff_table fixed_lit, fixed_dist;
bool fixed_made;

void make_fixed(void)
{
    uint8_t l[288];
    for (int i = 0; i < 288; i++)
        l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    huff_build(&fixed_lit, l, 288);
    // The length array is reused for the distance code, whose 30 symbols all take 5 bits.
    for (int i = 0; i < 30; i++)
        l[i] = 5;
    huff_build(&fixed_dist, l, 30);
    fixed_made = true;
}

// Decodes symbols up to the end-of-block symbol 256. Output goes to the shared buffer, so a match
// may reach back into earlier blocks.
bool inflate_block(bit_reader *r, inflate_buffer *b, const huff_table *lit, const huff_table *dist)
{
    for (;;) {
        int sym = decode(r, lit);
        if (sym < 0 || r->overrun)
            return false;
        if (sym < 256) {
            if (!put_byte(b, (uint8_t)sym))
                return false;
            continue;
        }
        if (sym == 256)
            return true;
        // 286 and 287 have codes in the fixed table but no entry in len_base.
        if (sym > 285)
            return false;
        sym -= 257;
        uint32_t len = len_base[sym] + get_bits(r, len_extra[sym]);
        int ds = decode(r, dist);
        if (ds < 0 || ds > 29)
            return false;
        uint32_t d = dist_base[ds] + get_bits(r, dist_extra[ds]);
        // A distance may not reach before the first output byte. This also keeps the subtraction
        // in the copy from wrapping.
        if (r->overrun || d > b->count)
            return false;
        // Copied byte by byte because the source may overlap what is being written: d = 1 with len
        // = 5 repeats the last byte five times. Both b->bytes and b->count are read afresh each
        // time, since put_byte can move the buffer and advances the count.
        for (uint32_t i = 0; i < len; i++)
            if (!put_byte(b, b->bytes[b->count - d]))
                return false;
    }
}

// Reads the two code tables in front of a dynamic block. Their lengths are themselves Huffman
// coded with a small 19-symbol code, which is read first.
bool dynamic_tables(bit_reader *r, huff_table *lit, huff_table *dist)
{
    int hlit = (int)get_bits(r, 5) + 257;
    int hdist = (int)get_bits(r, 5) + 1;
    int hclen = (int)get_bits(r, 4) + 4;
    uint8_t cl[19] = {0};
    for (int i = 0; i < hclen; i++)
        cl[order[i]] = (uint8_t)get_bits(r, 3);
    huff_table clt;
    huff_build(&clt, cl, 19);

    // hlit is at most 288 and hdist at most 32, so total always fits.
    uint8_t lengths[288 + 32];
    // Both tables' lengths form one run, so a repeat may start in the literal lengths and end in
    // the distance lengths.
    int n = 0, total = hlit + hdist;
    while (n < total) {
        int sym = decode(r, &clt);
        if (sym < 0 || r->overrun)
            return false;
        if (sym < 16) {
            lengths[n++] = (uint8_t)sym;
            continue;
        }
        int rep;
        uint8_t val = 0;
        // 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 and 18 write
        // runs of 3 to 10 and 11 to 138 zeros.
        if (sym == 16) {
            if (n == 0)
                return false;
            val = lengths[n - 1];
            rep = 3 + (int)get_bits(r, 2);
        } else if (sym == 17) {
            rep = 3 + (int)get_bits(r, 3);
        } else {
            rep = 11 + (int)get_bits(r, 7);
        }
        if (n + rep > total)
            return false;
        while (rep--)
            lengths[n++] = val;
    }
    huff_build(lit, lengths, hlit);
    huff_build(dist, lengths + hlit, hdist);
    return !r->overrun;
}

} // namespace

// Decodes blocks until one is marked final; input after that is ignored. On false, b keeps what
// was decoded up to then and must still be freed.
bool inflate_all(const uint8_t *data, size_t length, inflate_buffer *b)
{
    bit_reader r = {data, data + length, 0, 0, false};
    for (;;) {
        uint32_t final = get_bits(&r, 1);
        uint32_t type = get_bits(&r, 2);
        if (r.overrun)
            return false;
        if (type == 0) {
            // A stored block starts on a byte boundary. The reader holds less than one byte here,
            // so dropping the leftover bits aligns it.
            r.bits = 0;
            r.count = 0;
            if (r.end - r.in < 4)
                return false;
            size_t len = (size_t)r.in[0] | ((size_t)r.in[1] << 8);
            r.in += 4;
            if ((size_t)(r.end - r.in) < len)
                return false;
            for (size_t i = 0; i < len; i++)
                if (!put_byte(b, *r.in++))
                    return false;
        } else if (type == 1) {
            if (!fixed_made)
                make_fixed();
            if (!inflate_block(&r, b, &fixed_lit, &fixed_dist))
                return false;
        } else if (type == 2) {
            huff_table lit, dist;
            if (!dynamic_tables(&r, &lit, &dist) || !inflate_block(&r, b, &lit, &dist))
                return false;
        } else {
            return false;
        }
        if (final)
            return true;
    }
}

// Succeeds only when the stream yields exactly out_length bytes; out is left untouched otherwise.
bool inflate_raw(const uint8_t *data, size_t length, uint8_t *out, size_t out_length)
{
    inflate_buffer b = {nullptr, 0, 0, out_length, false};
    bool ok = inflate_all(data, length, &b) && b.count == out_length;
    if (ok && out_length)
        std::memcpy(out, b.bytes, out_length);
    std::free(b.bytes);
    return ok;
}

/* ---- PNG reader ---- */

static uint32_t be32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

// Picks the neighbour closest to a + b - c, ties going to a, then b. For a = 10, b = 20, c = 12
// the estimate is 18, the differences are 8, 2 and 6, and b is returned.
static int paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes the row filters in place. Each row is a filter type byte and then its pixels; rows go top
// down and bytes left to right, because a, b and c must already be restored values. Neighbours
// outside the picture count as 0.
static void unfilter(uint8_t *d, uint32_t w, uint32_t h, int bpp)
{
    size_t row = (size_t)w * bpp;
    for (uint32_t y = 0; y < h; y++) {
        uint8_t *line = d + (row + 1) * y;
        uint8_t type = line[0];
        uint8_t *cur = line + 1;
        const uint8_t *up = y ? cur - (row + 1) : nullptr;
        for (size_t i = 0; i < row; i++) {
            int a = i >= (size_t)bpp ? cur[i - bpp] : 0;
            int b = up ? up[i] : 0;
            int c = (up && i >= (size_t)bpp) ? up[i - bpp] : 0;
            int add = 0;
            switch (type) {
            case 1: add = a; break;
            case 2: add = b; break;
            case 3: add = (a + b) / 2; break;
            case 4: add = paeth(a, b, c); break;
            default: break;
            }
            cur[i] = (uint8_t)(cur[i] + add);
        }
    }
}

// The result comes from malloc and is the caller's to free.
uint32_t *png_read(const char *path, int *width, int *height)
{
    size_t size = 0;
    uint8_t *file = file_read_all(path, 9, SIZE_MAX, &size);
    if (!file)
        return nullptr;
    uint32_t *pixels = png_decode(file, size, 8192, width, height);
    std::free(file);
    return pixels;
}

// Walks the chunks, inflates the joined IDAT data, then unfilters it and converts it to 0xAARRGGBB
// pixels. Takes 8 bits per channel without interlacing. *width and *height are set only on
// success.
uint32_t *png_decode(const uint8_t *file, size_t size, int max_side, int *width, int *height)
{
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!file || size < 9)
        return nullptr;
    uint32_t limit = max_side < 1 ? 1 : max_side > 8192 ? 8192 : (uint32_t)max_side;
    uint32_t *pixels = nullptr;
    uint8_t *idat = nullptr;
    size_t idat_len = 0;
    inflate_buffer out = {nullptr, 0, 0, 0, false};
    uint32_t w = 0, h = 0;
    int depth = 0, ctype = -1, interlace = 0;
    uint32_t palette[256];
    // Entries the file does not define stay opaque black, so any index byte is valid.
    for (uint32_t &p : palette)
        p = 0xFF000000u;
    static const int bpp_of[7] = {1, 0, 3, 1, 2, 0, 4};
    // Declared without a value because C++ forbids a goto that jumps over an initialisation.
    int bpp;
    size_t need;

    if (std::memcmp(file, sig, 8) != 0)
        goto done;
    if (size >= 20) {
        size_t off = 8;
        while (size - off >= 12) {
            uint32_t len = be32(file + off);
            const uint8_t *type = file + off + 4;
            const uint8_t *data = file + off + 8;
            // Summed in 64 bits so a huge length cannot wrap. Passing this check also keeps off
            // within size, which the loop's unsigned subtraction needs.
            if ((uint64_t)len + 12 > size - off)
                goto done;
            if (!std::memcmp(type, "IHDR", 4) && len >= 13) {
                w = be32(data);
                h = be32(data + 4);
                depth = data[8];
                ctype = data[9];
                interlace = data[12];
            } else if (!std::memcmp(type, "PLTE", 4) && len >= 3) {
                uint32_t n = len / 3 < 256 ? len / 3 : 256;
                for (uint32_t i = 0; i < n; i++)
                    palette[i] = 0xFF000000u | ((uint32_t)data[3 * i] << 16) |
                                 ((uint32_t)data[3 * i + 1] << 8) | data[3 * i + 2];
            } else if (!std::memcmp(type, "tRNS", 4) && ctype == 3) {
                uint32_t n = len < 256 ? len : 256;
                for (uint32_t i = 0; i < n; i++)
                    palette[i] = (palette[i] & 0x00FFFFFFu) | ((uint32_t)data[i] << 24);
            } else if (!std::memcmp(type, "IDAT", 4)) {
                // The compressed stream may be split over several chunks, so they are joined. The
                // extra byte keeps the request above zero for an empty chunk.
                uint8_t *p = (uint8_t *)std::realloc(idat, idat_len + len + 1);
                if (!p)
                    goto done;
                idat = p;
                if (len)
                    std::memcpy(idat + idat_len, data, len);
                idat_len += len;
            } else if (!std::memcmp(type, "IEND", 4)) {
                break;
            }
            off += (size_t)len + 12;
        }
    }

    // Also establishes what follows: the range test on ctype comes before it indexes bpp_of, where
    // 0 marks an unsupported type, and two bytes of IDAT must exist to be skipped.
    if (w < 1 || w > limit || h < 1 || h > limit || depth != 8 || interlace != 0 ||
        ctype < 0 || ctype > 6 || bpp_of[ctype] == 0 || idat_len < 2)
        goto done;
    bpp = bpp_of[ctype];
    // One filter byte per row: a 3 x 2 RGB picture needs (3 * 3 + 1) * 2 = 20 bytes.
    need = ((size_t)w * bpp + 1) * h;
    /* Data past the image is ignored, so the decode stops there: a stream
    ** that inflates to far more than the picture costs no more memory. */
    out.cap = need;
    // The first two bytes are the zlib header, not deflate data. A failure caused by reaching the
    // cap is fine, as the whole picture is there by then.
    if (!inflate_all(idat + 2, idat_len - 2, &out) && !out.cap_reached)
        goto done;
    // A stream can end properly and still be too short for the picture.
    if (out.count < need)
        goto done;
    unfilter(out.bytes, w, h, bpp);
    pixels = (uint32_t *)std::malloc((size_t)w * h * sizeof(uint32_t));
    if (!pixels)
        goto done;
    for (uint32_t y = 0; y < h; y++) {
        const uint8_t *s = out.bytes + ((size_t)w * bpp + 1) * y + 1;
        uint32_t *o = pixels + (size_t)w * y;
        for (uint32_t x = 0; x < w; x++, s += bpp) {
            switch (ctype) {
            // The multiplication copies the grey level into all three colours: 0x80 becomes
            // 0xFF808080.
            case 0: o[x] = 0xFF000000u | s[0] * 0x010101u; break;
            case 2: o[x] = 0xFF000000u | ((uint32_t)s[0] << 16) | ((uint32_t)s[1] << 8) | s[2]; break;
            case 3: o[x] = palette[s[0]]; break;
            case 4: o[x] = ((uint32_t)s[1] << 24) | s[0] * 0x010101u; break;
            default:
                o[x] = ((uint32_t)s[3] << 24) | ((uint32_t)s[0] << 16) | ((uint32_t)s[1] << 8) | s[2];
                break;
            }
        }
    }
    *width = (int)w;
    *height = (int)h;

// Success and failure both end here; pixels is still null unless its allocation succeeded.
done:
    std::free(idat);
    std::free(out.bytes);
    return pixels;
}
