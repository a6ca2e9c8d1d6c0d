/*
** m68k-vectors: runs the recorded single-step cases of 68000 instructions on
** the core over the flat bus and compares registers, memory and cycles.
**
**   m68k-vectors [-v] [-c TEXT] DIR [NAME...]
**
** Each NAME is a file stem (DIR/NAME.json.bin); without names every vector
** file of DIR runs. -v prints every failing case (default: the first few of
** each file), -c runs only the cases whose name contains TEXT. The rules of
** `vector_rules` decide which cases are exempt and which comparisons are
** relaxed. Exit status 1 when any case failed, a file could not be read or
** any FPU or PMMU code ran.
*/
#include "flat_bus.h"
#include "fpu/fpu.h"
#include "m68k.h"
#include "vector_case.h"
#include "vector_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

const int SHOWN_FAILURES = 3;
const char *SUFFIX = ".json.bin";

bool verbose;
const char *case_filter;

// Counted by the instruction hook; run_case zeroes it and expects exactly 1 afterwards.
int instructions_run;

void count_instruction(uint32_t) { instructions_run++; }

/* ---- rules ---- */
bool rule_names_file(const vector_rule &r, const std::string &stem)
{
    const char *p = r.files;
    while (*p) {
        while (*p == ' ')
            p++;
        const char *q = p;
        while (*q && *q != ' ')
            q++;
        std::string word(p, (size_t)(q - p));
        // Whole words are compared, so a rule for "AB" does not cover the stem "ABC"; "*" covers
        // every file.
        if (word == "*" || word == stem)
            return true;
        p = q;
    }
    return false;
}

/* The first rule that covers the case, or null. */
const vector_rule *rule_for(const vec_case &c)
{
    for (int i = 0; i < vector_rule_count; i++) {
        const vector_rule &r = vector_rules[i];
        // A rule without a match function covers all cases of its files. As the first hit wins, a
        // narrow rule has to stand before a broader one that would also cover the case.
        if (rule_names_file(r, c.file) && (!r.match || r.match(c)))
            return &r;
    }
    return nullptr;
}

/* ---- formatting ---- */
std::string hex(uint32_t v, int digits = 8)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

std::string sr_text(uint32_t sr)
{
    // SR 0x2704 comes out as "0x2704 (-S I7 --Z--)": supervisor, interrupt mask 7, only Z set.
    char b[40];
    std::snprintf(b, sizeof b, "0x%04X (%c%c I%u %c%c%c%c%c)", sr, sr & 0x8000 ? 'T' : '-',
                  sr & 0x2000 ? 'S' : '-', (sr >> 8) & 7, sr & 16 ? 'X' : '-', sr & 8 ? 'N' : '-',
                  sr & 4 ? 'Z' : '-', sr & 2 ? 'V' : '-', sr & 1 ? 'C' : '-');
    return b;
}

// Takes a line only for a mismatch, so an empty list means that the case passed.
struct diff_list {
    std::vector<std::string> lines;
    void field(const std::string &what, uint32_t expected, uint32_t got, int digits = 8)
    {
        if (expected != got)
            lines.push_back(what + ": expected " + hex(expected, digits) + ", got " + hex(got, digits));
    }
};

/* ---- memory ---- */
/* Word addresses this case put or may have put into memory. */
std::vector<uint32_t> touched;

void poke_word(uint32_t a, uint16_t v)
{
    flat_poke16(a, v);
    // Kept even, like the addresses written_words gives, so that clear_touched zeroes whole words.
    touched.push_back(a & 0xFFFFFE);
}

/* The even addresses of the words a logged write landed in. */
void written_words(const bus_access &w, std::vector<uint32_t> &out)
{
    // A byte write counts as its whole word because cases list memory by words: a byte at 0x1001
    // gives 0x1000. A 32-bit write at 0x1002 gives 0x1002 and 0x1004, and the second address wraps
    // to 0 after 0xFFFFFE.
    if (w.size == 8) {
        out.push_back(w.address & 0xFFFFFE);
    } else {
        out.push_back(w.address & 0xFFFFFE);
        if (w.size == 32)
            out.push_back((w.address + 2) & 0xFFFFFE);
    }
}

void clear_touched(void)
{
    // Zeroes only the words a case poked or the core wrote, which gives the next case empty memory
    // without clearing all 16 MB. The written words are known only from the log, so it is read
    // before it is emptied.
    std::vector<uint32_t> words;
    for (const bus_access &a : flat_bus_log())
        if (a.kind == 'w')
            written_words(a, words);
    for (uint32_t w : words)
        flat_poke16(w, 0);
    for (uint32_t w : touched)
        flat_poke16(w, 0);
    touched.clear();
    flat_bus_log().clear();
}

/* ---- one case ---- */
void load_state(const vec_state &s)
{
    for (int i = 0; i < 8; i++)
        m68k_set_reg(M68K_REG_D0 + i, s.d[i]);
    for (int i = 0; i < 7; i++)
        m68k_set_reg(M68K_REG_A0 + i, s.a[i]);
    /* Writing SR through the register interface exchanges no stack pointer:
    ** place both first, the active one in A7. */
    bool super = (s.sr & 0x2000) != 0;
    // da_regs holds D0 to D7 and then A0 to A7, so index 15 is A7.
    m68ki_cpu.da_regs[15] = super ? s.ssp : s.usp;
    m68ki_cpu.stack_pointers[0] = s.usp;
    m68ki_cpu.stack_pointers[4] = s.ssp;
    m68k_set_reg(M68K_REG_SR, s.sr);
    // The recorded PC is two prefetched words ahead of the instruction: 0x1004 in the case means
    // that the opcode is at 0x1000.
    m68k_set_reg(M68K_REG_PC, s.pc - 4);

    // The core is not restarted between cases, so a stop, interrupt or exception state left by one
    // case would otherwise carry over into the next.
    m68ki_cpu.stop_state = 0;
    m68ki_cpu.irq_level = 0;
    m68ki_cpu.nmi_pending = 0;
    m68ki_cpu.virq_lines = 0;
    m68ki_cpu.reset_cycles = 0;
    m68ki_cpu.vbr = 0;
    m68ki_cpu.run_mode = 0;
    m68ki_cpu.instr_mode = 0;

    /* The opcode and extension words, unless the RAM list holds them. */
    poke_word(s.pc - 4, (uint16_t)s.prefetch[0]);
    poke_word(s.pc - 2, (uint16_t)s.prefetch[1]);
    // Poked after the prefetch words, so on a shared address the listed value stays.
    for (const auto &[a, v] : s.ram)
        poke_word(a, v);
}

/* Runs the case; returns the differences (empty when it passed). */
std::vector<std::string> run_case(const vec_case &c, uint32_t action, uint16_t sr_ignore)
{
    load_state(c.initial);
    // From here on the log and the instruction count hold only what m68k_execute does.
    flat_bus_log().clear();
    instructions_run = 0;
    // A budget of one cycle is used up by the first instruction, and the return value is the
    // number of cycles it really took.
    int32_t cycles = m68k_execute(1);

    diff_list d;
    const vec_state &f = c.final;
    static const char *dnames[8] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"};
    static const char *anames[7] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6"};
    for (int i = 0; i < 8; i++)
        d.field(dnames[i], f.d[i], m68k_get_reg(nullptr, M68K_REG_D0 + i));
    for (int i = 0; i < 7; i++)
        d.field(anames[i], f.a[i], m68k_get_reg(nullptr, M68K_REG_A0 + i));
    // A7 needs no comparison of its own, as it is whichever of these two the S bit selects.
    d.field("USP", f.usp, m68k_get_reg(nullptr, M68K_REG_USP));
    d.field("SSP", f.ssp, m68k_get_reg(nullptr, M68K_REG_ISP));
    // An sr_ignore of 0x0002 gives the mask 0xFFFD, so a difference in V alone does not fail the
    // case.
    uint32_t sr_mask = (action & RULE_SR_MASK) ? (uint32_t)(0xFFFF & ~sr_ignore) : 0xFFFF;
    uint32_t sr = m68k_get_reg(nullptr, M68K_REG_SR);
    if ((f.sr & sr_mask) != (sr & sr_mask))
        d.lines.push_back("SR: expected " + sr_text(f.sr) + ", got " + sr_text(sr) +
                          (sr_mask != 0xFFFF ? " (bits " + hex(~sr_mask & 0xFFFF, 4) + " not compared)" : ""));
    // The final PC is recorded with the same lead of 4: 0x1006 after a one-word instruction at
    // 0x1000 means 0x1002. Under RULE_PC_NO_PREFETCH the recorded value is taken as it is.
    uint32_t want_pc = (action & RULE_PC_NO_PREFETCH) ? f.pc : f.pc - 4;
    d.field("PC (instruction start + length)", want_pc, m68k_get_reg(nullptr, M68K_REG_PC));

    for (const auto &[a, v] : f.ram) {
        uint32_t got = flat_peek16(a);
        if (got != v)
            d.lines.push_back("RAM " + hex(a, 6) + ": expected " + hex(v, 4) + ", got " + hex(got, 4));
    }
    // The loop above sees only listed words. This one goes the other way and reports writes to
    // words the case does not mention, even if the value written was the one already there.
    std::vector<uint32_t> words;
    for (const bus_access &a : flat_bus_log())
        if (a.kind == 'w') {
            words.clear();
            written_words(a, words);
            for (uint32_t w : words) {
                bool listed = std::any_of(f.ram.begin(), f.ram.end(), [w](const auto &e) { return e.first == w; });
                if (!listed)
                    d.lines.push_back("write of " + std::to_string(a.size) + " bits at " + hex(a.address, 6) +
                                      " (value " + hex(a.value) + ") reaches word " + hex(w, 6) +
                                      ", which the case does not list");
            }
        }

    if (!(action & RULE_IGNORE_CYCLES) && (uint32_t)cycles != c.cycles)
        d.lines.push_back("cycles: expected " + std::to_string(c.cycles) + ", got " + std::to_string(cycles));
    // A count of 0 or 2 would mean that the cycles and registers above belong to something other
    // than the one recorded instruction.
    if (instructions_run != 1)
        d.lines.push_back("ran " + std::to_string(instructions_run) + " instructions, not 1");

    // Has to come after all comparisons, since it wipes the memory and the log they read, and it
    // must run for failed cases too.
    clear_touched();
    return d.lines;
}

void print_failure(const vec_case &c, const std::vector<std::string> &lines)
{
    std::printf("  %s [op %04X %04X, SR %04X, PC %06X]\n", c.name.c_str(), c.opcode(), c.ext1(), c.initial.sr,
                c.initial.pc - 4);
    for (const std::string &l : lines)
        std::printf("      %s\n", l.c_str());
}

struct totals {
    long passed = 0, failed = 0, exempt = 0;
};

/* Runs one file; false when it could not be read. */
bool run_file(const std::string &dir, const std::string &stem, totals &all)
{
    std::vector<vec_case> cases;
    std::string error;
    if (!vec_load_file(dir + "/" + stem + SUFFIX, stem, cases, error)) {
        std::printf("%s: %s\n", stem.c_str(), error.c_str());
        return false;
    }
    totals t;
    // The pointers refer to elements of `cases`, so that vector must not grow or be reordered once
    // this list is being filled.
    std::vector<std::pair<const vec_case *, std::vector<std::string>>> failures;
    for (const vec_case &c : cases) {
        // A case left out by -c enters none of the totals, not even the exempt ones.
        if (case_filter && c.name.find(case_filter) == std::string::npos)
            continue;
        const vector_rule *r = rule_for(c);
        // Without a rule the action is 0, which compares everything, cycles included.
        uint32_t action = r ? r->action : 0;
        if (action & RULE_EXEMPT) {
            t.exempt++;
            continue;
        }
        std::vector<std::string> lines = run_case(c, action, r ? r->sr_ignore : 0);
        if (lines.empty()) {
            t.passed++;
        } else {
            t.failed++;
            // Every failure is counted, but without -v only the first three keep their lines; ten
            // failures then print three cases and "7 more failing".
            if (verbose || failures.size() < (size_t)SHOWN_FAILURES)
                failures.emplace_back(&c, std::move(lines));
        }
    }
    std::printf("%s: %ld passed, %ld failed, %ld exempt\n", stem.c_str(), t.passed, t.failed, t.exempt);
    for (const auto &[c, lines] : failures)
        print_failure(*c, lines);
    if (!verbose && t.failed > (long)failures.size())
        std::printf("  ... %ld more failing (-v shows all)\n", t.failed - (long)failures.size());
    all.passed += t.passed;
    all.failed += t.failed;
    all.exempt += t.exempt;
    return true;
}

std::vector<std::string> stems_of(const std::string &dir)
{
    std::vector<std::string> stems;
    DIR *d = opendir(dir.c_str());
    // A folder that cannot be opened gives an empty list, which main reports in the same way as a
    // folder without vector files.
    if (!d)
        return stems;
    size_t sl = std::strlen(SUFFIX);
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        // The strict comparison leaves out a file named just like the suffix, whose stem would be
        // empty.
        if (n.size() > sl && n.compare(n.size() - sl, sl, SUFFIX) == 0)
            stems.push_back(n.substr(0, n.size() - sl));
    }
    closedir(d);
    // readdir promises no order; sorting keeps the output the same from run to run.
    std::sort(stems.begin(), stems.end());
    return stems;
}

int usage(void)
{
    std::fprintf(stderr, "usage: m68k-vectors [-v] [-c TEXT] DIR [NAME...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int i = 1;
    // Options end at the first argument without a dash, so they must precede DIR. A -c with no
    // text after it falls through to the usage message and status 2.
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (!std::strcmp(argv[i], "-v"))
            verbose = true;
        else if (!std::strcmp(argv[i], "-c") && i + 1 < argc)
            case_filter = argv[++i];
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    std::string dir = argv[i++];
    std::vector<std::string> stems;
    for (; i < argc; i++) {
        std::string s = argv[i];
        // A name may also be given with the suffix, as shell completion leaves it; run_file adds
        // the suffix back.
        if (s.size() > std::strlen(SUFFIX) && s.ends_with(SUFFIX))
            s.resize(s.size() - std::strlen(SUFFIX));
        stems.push_back(s);
    }
    if (stems.empty())
        stems = stems_of(dir);
    if (stems.empty()) {
        std::fprintf(stderr, "m68k-vectors: no vector files in %s (cmake -DSV_TESTDATA=DIR names the folder holding "
                             "m68000/ and z80/)\n", dir.c_str());
        return 1;
    }

    // The reset has to come first because it turns logging off and removes the hooks set below.
    // Zero vectors are enough to start the core, as load_state places the real stack pointers and
    // PC for each case.
    flat_bus_reset();
    flat_cpu_start(0, 0);
    flat_poke32(0, 0);
    flat_poke32(4, 0);
    flat_bus_set_logging(true);
    flat_instr_hook = count_instruction;

    totals all;
    bool unreadable = false;
    // An unreadable file does not stop the run, but it makes the exit status 1.
    for (const std::string &s : stems)
        if (!run_file(dir, s, all))
            unreadable = true;
    std::printf("%ld passed, %ld failed, %ld skipped\n", all.passed, all.failed, all.exempt);
    /* The 68000 has no FPU or PMMU: none of their code may have run. */
    bool coprocessor = m68k_coprocessor_entries != 0;
    if (coprocessor)
        std::printf("FPU or PMMU code ran %llu times on the 68000\n",
                    (unsigned long long)m68k_coprocessor_entries);
    return (all.failed || unreadable || coprocessor) ? 1 : 0;
}
