/*
** PNG writer: unfiltered rows in stored deflate blocks inside one zlib
** stream, in a single IDAT chunk. Simple and fast; size is not a goal.
*/
#include "png.h"

#include "file_io.h"

#include <cstdlib>
#include <cstring>

// The CRC's change for each possible byte value, filled by the first png_crc32 call;
// crc_table_made tells that the entries are ready.
static uint32_t crc_table[256];
static bool crc_table_made;

static void make_crc_table(void)
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        // One shift for each bit of the index. The polynomial is in its reflected form, so bits
        // leave at the low end.
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_table_made = true;
}

uint32_t png_crc32(uint32_t crc, const uint8_t *data, size_t length)
{
    if (!crc_table_made)
        make_crc_table();
    // This inversion undoes the one at the return, so a chained call continues where the last one
    // stopped: png_chunk feeds the type, then the data, and gets the CRC of both together.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++)
        c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static void put_be32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

bool png_chunk(FILE *file, const char *type, const uint8_t *data, uint32_t length)
{
    uint8_t head[8];
    put_be32(head, length);
    std::memcpy(head + 4, type, 4);
    uint32_t crc = png_crc32(0, head + 4, 4);
    crc = png_crc32(crc, data, length);
    uint8_t tail[4];
    put_be32(tail, crc);
    // The chain stops at the first short write. An empty chunk such as IEND passes a null data
    // pointer, so its data write is skipped.
    return std::fwrite(head, 1, 8, file) == 8 &&
           (length == 0 || std::fwrite(data, 1, length, file) == length) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// The checksum zlib puts after the compressed data. Reducing at every step keeps both sums below
// 65521, so each fits its 16-bit half of the result.
static uint32_t adler32(const uint8_t *data, size_t length)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < length; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

/* The file of png_write_raw, replacing whatever is at path, or only as a new
** file when `fresh`. */
static int write_file(const char *path, const uint8_t *data, size_t length, int width, int height,
                      int colour_type, bool fresh)
{
    // Rounds up, as a stored block holds at most 65535 bytes: 65535 bytes take one block, 65536
    // take two. Empty input still needs one, because the stream must contain a final block.
    size_t blocks = (length + 65534) / 65535;
    if (blocks == 0)
        blocks = 1;
    // Five header bytes for each block, plus two bytes of zlib header and four of Adler-32.
    size_t size = length + 5 * blocks + 6;
    uint8_t *z = (uint8_t *)std::malloc(size);
    if (!z)
        return -1;

    size_t n = 0;
    z[n++] = 0x78;
    z[n++] = 0x01;
    size_t left = length;
    const uint8_t *p = data;
    do {
        size_t len = left < 65535 ? left : 65535;
        left -= len;
        // Bit 0 marks the final block and the zero type bits mean stored. left is already reduced
        // by len, so it is 0 only in the last block.
        z[n++] = left == 0 ? 1 : 0;
        // The length goes low byte first, followed by its complement: a full block has FF FF 00
        // 00.
        z[n++] = (uint8_t)len;
        z[n++] = (uint8_t)(len >> 8);
        z[n++] = (uint8_t)~len;
        z[n++] = (uint8_t)(~len >> 8);
        if (len)
            std::memcpy(z + n, p, len);
        n += len;
        p += len;
    } while (left > 0);
    // The checksum covers the input, not the block headers, and is big-endian unlike the block
    // lengths.
    put_be32(z + n, adler32(data, length));
    n += 4;

    uint8_t ihdr[13];
    put_be32(ihdr, (uint32_t)width);
    put_be32(ihdr + 4, (uint32_t)height);
    ihdr[8] = 8;
    ihdr[9] = (uint8_t)colour_type;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;

    struct parts {
        const uint8_t *ihdr, *z;
        uint32_t z_size;
    } chunks = {ihdr, z, (uint32_t)n};
    // The lambda captures nothing, so it can be passed as a plain function pointer; its data
    // arrives through context.
    auto fill = [](FILE *f, void *context) {
        static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        const parts *q = static_cast<const parts *>(context);
        return std::fwrite(sig, 1, 8, f) == 8 && png_chunk(f, "IHDR", q->ihdr, 13) &&
               png_chunk(f, "IDAT", q->z, q->z_size) && png_chunk(f, "IEND", nullptr, 0);
    };
    /* Replaced whole, so a failed write never leaves half a picture. */
    bool ok = fresh ? file_create_new(path, fill, &chunks) : file_replace(path, fill, &chunks, false);
    std::free(z);
    return ok ? 0 : -1;
}

int png_write_raw(const char *path, const uint8_t *data, size_t length, int width, int height,
              int colour_type)
{
    return write_file(path, data, length, width, height, colour_type, false);
}

static int write_pixels(const char *path, const uint32_t *pixels, int width, int height,
                        int stride, int bpp, bool fresh = false)
{
    if (width <= 0 || height <= 0 || !pixels)
        return -1;
    // Each row starts with a filter byte, here 0 for unfiltered: 10 RGB pixels take 31 bytes.
    size_t row = (size_t)width * bpp + 1;
    size_t length = row * (size_t)height;
    uint8_t *buf = (uint8_t *)std::malloc(length);
    if (!buf)
        return -1;
    for (int y = 0; y < height; y++) {
        uint8_t *o = buf + row * (size_t)y;
        const uint32_t *s = pixels + (size_t)stride * (size_t)y;
        *o++ = 0;
        for (int x = 0; x < width; x++) {
            uint32_t v = s[x];
            *o++ = (uint8_t)(v >> 16);
            *o++ = (uint8_t)(v >> 8);
            *o++ = (uint8_t)v;
            // Alpha is the word's top byte but comes last in the file: 0x80112233 is stored as 11
            // 22 33 80.
            if (bpp == 4)
                *o++ = (uint8_t)(v >> 24);
        }
    }
    int r = write_file(path, buf, length, width, height, bpp == 4 ? 6 : 2, fresh);
    std::free(buf);
    return r;
}

int png_write(const char *path, const uint32_t *pixels, int width, int height, int stride)
{
    return write_pixels(path, pixels, width, height, stride, 3);
}

int png_write_rgba(const char *path, const uint32_t *pixels, int width, int height)
{
    return write_pixels(path, pixels, width, height, width, 4);
}

int png_write_rgba_new(const char *path, const uint32_t *pixels, int width, int height)
{
    return write_pixels(path, pixels, width, height, width, 4, true);
}
