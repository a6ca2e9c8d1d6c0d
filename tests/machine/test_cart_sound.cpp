// The test cartridge's Z80 program plays one FM note and one PSG tone: the
// console's sound output, written as a WAV, shows both at their pitches.
#include "machine.h"
#include "machine_test_util.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

/* Power of one frequency in a mono signal (Goertzel). */
double power_at(const std::vector<double> &x, double freq, double rate)
{
    double w = 2 * M_PI * freq / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (double v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / ((double)x.size() * x.size());
}

void put16(FILE *f, uint32_t v) { std::fputc((int)(v & 0xFF), f), std::fputc((int)(v >> 8 & 0xFF), f); }
void put32(FILE *f, uint32_t v) { put16(f, v & 0xFFFF), put16(f, v >> 16); }

/* A 16-bit stereo PCM WAV with the 44-byte header. */
bool write_wav(const std::string &path, const std::vector<int16_t> &lr, int rate)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    uint32_t bytes = (uint32_t)lr.size() * 2;
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);
    put16(f, 2);
    put32(f, (uint32_t)rate);
    put32(f, (uint32_t)rate * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (int16_t s : lr)
        put16(f, (uint16_t)s);
    return std::fclose(f) == 0;
}

std::vector<int16_t> read_wav_samples(const std::string &path)
{
    std::vector<int16_t> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    std::fseek(f, 44, SEEK_SET);
    int lo, hi;
    while ((lo = std::fgetc(f)) != EOF && (hi = std::fgetc(f)) != EOF)
        out.push_back((int16_t)(lo | hi << 8));
    std::fclose(f);
    return out;
}

} // namespace

TEST(CartSound, FmAndPsgTonesPeakAtTheirPitches)
{
    ASSERT_TRUE(machine_test_boot("us"));
    std::vector<int16_t> lr;
    for (int f = 0; f < 90; f++) {
        machine_run_frame(nullptr, 0);
        if (f >= 30)  // past the Z80 set-up and the attack
            lr.insert(lr.end(), sound_out, sound_out + 2 * sound_out_count);
    }
    machine_test_restore();
    std::string path = std::string(::testing::TempDir()) + "cart_sound_" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(write_wav(path, lr, sound_out_rate));
    std::vector<int16_t> wav = read_wav_samples(path);
    std::remove(path.c_str());
    ASSERT_EQ(wav.size(), lr.size());

    std::vector<double> mono;
    for (size_t i = 0; i + 1 < wav.size(); i += 2)
        mono.push_back((wav[i] + wav[i + 1]) / 2.0);
    double rate = sound_out_rate;
    /* The cartridge's values: FM block 4, F-number 617; PSG period 254. */
    double fm = 617 * 8 * sound_ym_rate / 1048576.0;
    double psg_hz = sound_psg_clock / (2.0 * 254);  // ticks of clock / 16; a square wave of two half periods
    double fm_p = power_at(mono, fm, rate), psg_p = power_at(mono, psg_hz, rate);
    for (double off : {180.0, 330.0, 520.0, 700.0}) {
        double p = power_at(mono, off, rate);
        EXPECT_GT(fm_p, 100 * p) << "FM tone at " << fm << " Hz against " << off << " Hz";
        EXPECT_GT(psg_p, 100 * p) << "PSG tone at " << psg_hz << " Hz against " << off << " Hz";
    }
}
