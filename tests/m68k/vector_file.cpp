/*
** Reader of the binary single-step vector files. Every block carries its own
** byte count (the count field included) and a magic number; the reader checks
** both and steps by the counts, so a truncated or foreign file is reported
** instead of read past its end. All integers are little-endian.
*/
#include "vector_file.h"

#include <cstdio>

namespace {

// vec_load_file reads the whole file into memory and puts one reader over it, from which read_case
// takes one recorded case at a time, opening nested sub-readers for the name, the two states and
// the transactions. Failure is sticky: a short read clears ok and yields 0, so several fields can
// be read in a row and checked once afterwards. Fields have to be read in file order, because each
// read moves the cursor.
const uint32_t FILE_MAGIC = 0x1A3F5D71;
const uint32_t TEST_MAGIC = 0xABC12367;
const uint32_t NAME_MAGIC = 0x89ABCDEF;
const uint32_t STATE_MAGIC = 0x01234567;
const uint32_t TXN_MAGIC = 0x456789AB;

struct reader {
    const uint8_t *p;
    size_t left;
    bool ok = true;

    // Once ok is false it stays false, so later reads return 0 without moving, even those that
    // would fit.
    bool need(size_t n)
    {
        if (left < n)
            ok = false;
        return ok;
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        // The bytes are widened to unsigned first: as a plain int, a top byte of 0x80 or more
        // would be shifted into the sign bit.
        uint32_t v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        p += 4;
        left -= 4;
        return v;
    }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        uint16_t v = (uint16_t)(p[0] | (p[1] << 8));
        p += 2;
        left -= 2;
        return v;
    }
    uint8_t u8()
    {
        if (!need(1))
            return 0;
        uint8_t v = *p++;
        left--;
        return v;
    }
    /* A sub-reader over the next block of `size` bytes (its count included,
    ** already consumed as 4 bytes); this reader steps past the block. */
    reader block(uint32_t size)
    {
        reader r{p, 0};
        // The size < 4 test must come first, or size - 4 would wrap to a huge value. A failed
        // sub-reader is empty and not ok, so its first u32 gives 0, which equals none of the magic
        // numbers.
        if (size < 4 || !need(size - 4)) {
            r.ok = false;
            return r;
        }
        r.left = size - 4;
        p += size - 4;
        left -= size - 4;
        return r;
    }
};

bool read_state(reader &outer, vec_state &s)
{
    reader r = outer.block(outer.u32());
    if (r.u32() != STATE_MAGIC)
        return false;
    for (uint32_t &v : s.d)
        v = r.u32();
    for (uint32_t &v : s.a)
        v = r.u32();
    s.usp = r.u32();
    s.ssp = r.u32();
    s.sr = r.u32();
    s.pc = r.u32();
    s.prefetch[0] = r.u32();
    s.prefetch[1] = r.u32();
    uint32_t count = r.u32();
    // An entry takes 6 bytes, 4 of address and 2 of data, so this bounds count before reserve
    // allocates for it.
    if (!r.ok || (size_t)count * 6 > r.left)
        return false;
    s.ram.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        // Read in its own statement, because the order in which function arguments are evaluated
        // is unspecified.
        uint32_t a = r.u32();
        s.ram.emplace_back(a, r.u16());
    }
    return r.ok;
}

bool read_case(reader &outer, vec_case &c)
{
    reader r = outer.block(outer.u32());
    if (r.u32() != TEST_MAGIC)
        return false;

    reader n = r.block(r.u32());
    if (n.u32() != NAME_MAGIC)
        return false;
    uint32_t len = n.u32();
    if (!n.need(len))
        return false;
    c.name.assign((const char *)n.p, len);

    if (!read_state(r, c.initial) || !read_state(r, c.final))
        return false;

    reader t = r.block(r.u32());
    if (t.u32() != TXN_MAGIC)
        return false;
    c.cycles = t.u32();
    uint32_t count = t.u32();
    // A loose bound that ties reserve to the block's size: an idle entry takes 5 bytes and any
    // other 25. A count that still runs short clears t.ok in the loop.
    if (!t.ok || count > t.left)
        return false;
    c.txns.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        vec_txn x{};
        x.kind = t.u8();
        x.cycles = t.u32();
        // Idle entries store just kind and cycles; the other fields stay zero from x{}.
        if (x.kind != 0) {
            x.fc = t.u32();
            x.address = t.u32();
            x.data = t.u32();
            x.uds = t.u32();
            x.lds = t.u32();
        }
        c.txns.push_back(x);
    }
    return t.ok && r.ok && outer.ok;
}

} // namespace

bool vec_load_file(const std::string &path, const std::string &stem, std::vector<vec_case> &cases,
                   std::string &error)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);

    reader r{data.data(), data.size()};
    if (r.u32() != FILE_MAGIC) {
        error = path + ": not a vector file";
        return false;
    }
    uint32_t count = r.u32();
    cases.reserve(cases.size() + count);
    for (uint32_t i = 0; i < count; i++) {
        vec_case c;
        c.file = stem;
        if (!read_case(r, c)) {
            error = path + ": malformed test " + std::to_string(i);
            return false;
        }
        cases.push_back(std::move(c));
    }
    return true;
}
