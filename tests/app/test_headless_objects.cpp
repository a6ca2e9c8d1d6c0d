// --objects: each shown sprite's owner, its list and slot, and its first
// words read from work RAM with every address wrapped into it.
#include <gtest/gtest.h>

#include "bus.h"
#include "headless.h"
#include "vdp.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

uint32_t owner_address;

bool one_owner(int sprite, uint32_t *address, uint16_t *id)
{
    if (sprite != 3) return false;
    *address = owner_address;
    *id = 0x0042;
    return true;
}

} // namespace

TEST(HeadlessObjects, ListSlotAndWordsOfEachOwner)
{
    struct row {
        uint32_t address;
        const char *want;
    };
    // Work RAM holds its own index as words: the word at a is a / 2, so
    // each word names where it was read.
    const row rows[] = {
        {0xFF19E8, "object FF19E8 list 19E8 slot  0 kind 0042: 0CF4 0CF5"},
        {0xFF1AA4, "object FF1AA4 list 19E8 slot  1 kind 0042: 0D52 0D53"},
        {0xFF2FA7, "object FF2FA7 list 2D8C slot  5 kind 0042: D317 D417"},
        {0xFF19E7, "object FF19E7 list 19C8 slot  3 kind 0042: F30C F40C"},
        {0xFF0000, "object FF0000 list ? slot -1 kind 0042: 0000 0001"},
        {0xFF3000, "object FF3000 list ? slot -1 kind 0042: 1800 1801"},
        {0x01FFFE, "object 01FFFE list ? slot -1 kind 0042: 7FFF 0000 0001"},
        {0xFFFFFF, "object FFFFFF list ? slot -1 kind 0042: FF00 0000 0100"},
    };
    for (uint32_t a = 0; a < BUS_RAM_SIZE; a += 2) {
        bus.ram[a] = (uint8_t)(a >> 9);
        bus.ram[a + 1] = (uint8_t)(a >> 1);
    }
    std::memset(&hd_frame.sprite, 0, sizeof hd_frame.sprite);
    hd_frame.sprite[3].shown = 1;
    hd_frame.sprite[5].shown = 1;
    const vdp_services kept = vdp_hooks;
    vdp_hooks.entry_owner = one_owner;
    for (const row &r : rows) {
        owner_address = r.address;
        testing::internal::CaptureStdout();
        headless_objects();
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(out);
        EXPECT_NE(out.find(r.want), std::string::npos);
        EXPECT_NE(out.find("sprite  5 at "), std::string::npos);
        EXPECT_NE(out.find("(no object)\n"), std::string::npos);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    }
    vdp_hooks = kept;
}
