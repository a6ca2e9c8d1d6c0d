/*
** z80-vectors DIR: runs every single-step vector file (*.json.gz) in DIR on
** the Z80 core and compares registers, all flag bits, RAM, port writes and
** T-states. Prints one line per opcode file and then the totals. What is not
** compared is decided by the one exemption table below, each rule with its
** reason. Files run on worker threads; each has its own machine.
*/
#include "z80.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;

namespace {

struct port_event {
    uint16_t port;
    uint8_t value;
};

/* cpu first: the port callbacks get the core and find the rest from it. */
struct machine {
    z80_cpu cpu;
    uint8_t ram[65536];
    // Port reads the vector expects, in order. port_in answers from this list and moves next_read
    // along it, so after the step next_read equals the size only if the core made all of them.
    std::vector<port_event> reads;
    size_t next_read;
    std::vector<port_event> writes;
    std::string port_error;
};

uint8_t mem_read(void *user, uint16_t a) { return static_cast<machine *>(user)->ram[a]; }
void mem_write(void *user, uint16_t a, uint8_t v) { static_cast<machine *>(user)->ram[a] = v; }

uint8_t port_in(z80_cpu *core, uint16_t port)
{
    // The core's address is also the machine's because cpu is its first member. Put another member
    // before cpu and this pointer would be wrong.
    machine *m = reinterpret_cast<machine *>(core);
    // A read past the end of the list is noted and answered with 0xFF, so the step can still
    // finish; run_case adds the note to the mismatches.
    if (m->next_read >= m->reads.size()) {
        m->port_error += " unexpected port read";
        return 0xFF;
    }
    // The event is used up even when the port differs, which keeps later reads in step with the
    // list.
    const port_event &e = m->reads[m->next_read++];
    if (e.port != port) {
        char buf[64];
        snprintf(buf, sizeof buf, " port read %04X, vector %04X", port, e.port);
        m->port_error += buf;
    }
    return e.value;
}

void port_out(z80_cpu *core, uint16_t port, uint8_t v)
{
    reinterpret_cast<machine *>(core)->writes.push_back({port, v});
}

/* A compared field: get reads the core, nullptr for state the record lacks. */
struct field {
    const char *name;
    int (*get)(const z80_cpu *);
    void (*set)(z80_cpu *, int);
};

// #n turns the member name into the string that serves both as the JSON key and as the name
// matched against the exemption table, so the spelling has to agree in all three places.
#define REG8(n) {#n, [](const z80_cpu *z) { return (int)z->n; }, [](z80_cpu *z, int v) { z->n = (uint8_t)v; }}
// Takes key and member separately because they can differ: the key wz is held in memptr.
#define REG16(n, m) {#n, [](const z80_cpu *z) { return (int)z->m; }, [](z80_cpu *z, int v) { z->m = (uint16_t)v; }}
// Joins two 8-bit members into the vector's one 16-bit value: af_ = 0x1234 loads a_ with 0x12 and
// f_ with 0x34.
#define PAIR(n, hi, lo)                                                     \
    {#n, [](const z80_cpu *z) { return z->hi << 8 | z->lo; },               \
     [](z80_cpu *z, int v) { z->hi = (uint8_t)(v >> 8); z->lo = (uint8_t)v; }}

// run_case walks this table twice, to load the initial state and to compare the final one. The
// last three entries have no accessors and pass only while the exemptions mask them fully.
const field fields[] = {
    REG8(a), REG8(b), REG8(c), REG8(d), REG8(e), REG8(f), REG8(h), REG8(l), REG8(i), REG8(r),
    REG16(pc, pc), REG16(sp, sp), REG16(ix, ix), REG16(iy, iy), REG16(wz, memptr),
    PAIR(af_, a_, f_), PAIR(bc_, b_, c_), PAIR(de_, d_, e_), PAIR(hl_, h_, l_),
    REG8(im), REG8(iff1), REG8(iff2),
    {"ei", nullptr, nullptr}, {"p", nullptr, nullptr}, {"q", nullptr, nullptr},
};

bool q_differs_from_f(const json &initial) { return initial["q"] != initial["f"]; }

/* Exemptions. files: space-separated opcode file names, "*" for all. mask:
** the bits of the field left out. when: the rule applies only to cases for
** which it returns true. */
struct exemption {
    const char *files;
    const char *field;
    int mask;
    bool (*when)(const json &initial);
    const char *reason;
};

// A set mask bit is left out of the comparison. 0xBF leaves only bit 6 (Z) of f compared, 0x28
// drops just bits 3 and 5, and ~0 drops the whole field.
const exemption exemptions[] = {
    {"*", "ei", ~0, nullptr,
     "the record keeps an EI delay counter that has run out by the end of the step, not an EI-just-executed bit"},
    {"*", "p", ~0, nullptr, "the record keeps no LD A,I / LD A,R latch"},
    {"*", "q", ~0, nullptr, "the record keeps no Q latch"},
    {"ed_a2 ed_a3 ed_aa ed_ab ed_b2 ed_b3 ed_ba ed_bb", "f", 0xBF, nullptr,
     "block I/O sets only Z and N (N set, as Zilog documents); the chip's other flag results are not modelled"},
    {"37 3f dd_37 dd_3f fd_37 fd_3f", "f", 0x28, q_differs_from_f,
     "SCF/CCF bits 3 and 5 are ((Q ^ F) | A); with no Q latch the core assumes Q = F, which this case does not have"},
    {"ed_4e ed_6e", "im", ~0, nullptr, "the core runs ED 4E and ED 6E as unknown opcodes (no-operations)"},
};

bool names_file(const char *list, const std::string &file)
{
    if (strcmp(list, "*") == 0)
        return true;
    // The added spaces make the search match whole names only: " 37 " is not found in " dd_37 ",
    // and the first and last names in a list match like the others.
    std::string s = std::string(" ") + list + " ";
    return s.find(" " + file + " ") != std::string::npos;
}

int exempt_mask(const std::string &file, const char *name, const json &initial)
{
    // Masks of all matching rules are combined; 0 means every bit is compared.
    int mask = 0;
    for (const exemption &x : exemptions)
        if (strcmp(x.field, name) == 0 && names_file(x.files, file) && (!x.when || x.when(initial)))
            mask |= x.mask;
    return mask;
}

bool read_gz(const std::string &path, std::string &out)
{
    gzFile g = gzopen(path.c_str(), "rb");
    if (!g)
        return false;
    char buf[1 << 16];
    int n;
    while ((n = gzread(g, buf, sizeof buf)) > 0)
        out.append(buf, (size_t)n);
    // gzread returns 0 at the end of the data and a negative value on error, so a damaged file
    // gives false, with out possibly holding part of the text.
    bool ok = n == 0;
    gzclose(g);
    return ok;
}

struct file_result {
    std::string name;
    int passed = 0, failed = 0;
    std::string first_failure;
};

/* Runs one case; returns the mismatches, empty when it passes. */
std::string run_case(machine &m, const std::string &file, const json &t)
{
    const json &in = t["initial"], &out = t["final"];
    // Has to come before the callbacks are set, since it clears the whole record, pointers
    // included.
    z80_init(&m.cpu);
    m.cpu.read = mem_read;
    m.cpu.write = mem_write;
    m.cpu.in = port_in;
    m.cpu.out = port_out;
    m.cpu.user = &m;
    for (const field &fd : fields)
        if (fd.set)
            fd.set(&m.cpu, in[fd.name].get<int>());
    // The machine is reused for all cases of a file, so bytes left by the previous case must go
    // before this one's are loaded.
    memset(m.ram, 0, sizeof m.ram);
    for (const json &p : in["ram"])
        m.ram[p[0].get<int>()] = (uint8_t)p[1].get<int>();
    m.reads.clear();
    m.writes.clear();
    m.next_read = 0;
    m.port_error.clear();
    std::vector<port_event> want_writes;
    if (t.contains("ports"))
        for (const json &p : t["ports"]) {
            // Reads are fed to the core through port_in; everything else is kept to compare with
            // what port_out records.
            port_event e{(uint16_t)p[0].get<int>(), (uint8_t)p[1].get<int>()};
            (p[2] == "r" ? m.reads : want_writes).push_back(e);
        }

    uint32_t start = m.cpu.cycles;
    z80_step(&m.cpu);
    uint32_t spent = m.cpu.cycles - start;

    std::string why;
    char buf[128];
    for (const field &fd : fields) {
        int mask = exempt_mask(file, fd.name, in);
        if (!fd.get) {
            // A field the core cannot supply must be exempted in full, or every case fails here.
            if (mask != ~0)
                why += std::string(" ") + fd.name + ": not in the record and no exemption";
            continue;
        }
        int want = out[fd.name].get<int>(), got = fd.get(&m.cpu);
        // Only unmasked bits decide. With mask 0xBF, got 0x40 and want 0x44 both reduce to 0x40
        // and agree. The message prints the unmasked values.
        if ((want & ~mask) != (got & ~mask)) {
            snprintf(buf, sizeof buf, " %s=%X want %X", fd.name, got, want);
            why += buf;
        }
    }
    for (const json &p : out["ram"]) {
        int a = p[0].get<int>(), v = p[1].get<int>();
        if (m.ram[a] != v) {
            snprintf(buf, sizeof buf, " ram[%04X]=%02X want %02X", a, m.ram[a], v);
            why += buf;
        }
    }
    // The vector lists one entry per T-state, so the array's length is the expected cost.
    if (spent != t["cycles"].size()) {
        snprintf(buf, sizeof buf, " T-states %u want %zu", spent, t["cycles"].size());
        why += buf;
    }
    why += m.port_error;
    if (m.next_read != m.reads.size())
        why += " port reads missing";
    // Sizes are compared first so that the loop never indexes past want_writes.
    bool writes_match = m.writes.size() == want_writes.size();
    for (size_t k = 0; writes_match && k < m.writes.size(); k++)
        writes_match = m.writes[k].port == want_writes[k].port && m.writes[k].value == want_writes[k].value;
    if (!writes_match)
        why += " port writes differ";
    return why;
}

void run_file(const std::filesystem::path &path, file_result &res)
{
    std::string name = path.filename().string();
    // Gives the form the exemption table uses, ed_a2 from ed_a2.json.gz. The subtraction relies on
    // main passing only names that end in this suffix.
    res.name = name.substr(0, name.size() - strlen(".json.gz"));
    std::string text;
    json cases;
    // With exceptions off, bad JSON yields a discarded value, and a failed read leaves cases null.
    // Neither is an array, so both end in the branch below as one failure.
    if (read_gz(path.string(), text))
        cases = json::parse(text, nullptr, false);
    if (!cases.is_array()) {
        res.failed = 1;
        res.first_failure = "cannot read the file";
        return;
    }
    auto m = std::make_unique<machine>();
    for (const json &t : cases) {
        std::string why = run_case(*m, res.name, t);
        if (why.empty()) {
            res.passed++;
        } else {
            if (res.failed++ == 0)
                res.first_failure = t["name"].get<std::string>() + ":" + why;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: z80-vectors DIR\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(argv[1], ec)) {
        std::string n = e.path().filename().string();
        if (n.size() > 8 && n.compare(n.size() - 8, 8, ".json.gz") == 0)
            files.push_back(e.path());
    }
    if (ec || files.empty()) {
        fprintf(stderr, "z80-vectors: no vector files in %s (cmake -DSV_TESTDATA=DIR names the folder holding m68000/ "
                        "and z80/)\n", argv[1]);
        return 2;
    }
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(files.begin(), files.end());

    // Sized before the threads start, so each worker writes its own element without a lock and
    // nothing is reallocated.
    std::vector<file_result> results(files.size());
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0, which becomes 1 worker; 8 stays 8 and 32 is capped at 16.
    unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; w++)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker; a worker stops when its
            // index is past the end.
            for (size_t k; (k = next++) < files.size();)
                run_file(files[k], results[k]);
        });
    // All results must be complete before they are printed and summed.
    for (auto &t : pool)
        t.join();

    long passed = 0, failed = 0, skipped = 0;
    for (const file_result &r : results) {
        printf("%s: %d passed, %d failed%s%s\n", r.name.c_str(), r.passed, r.failed,
               r.failed ? "; first: " : "", r.first_failure.c_str());
        passed += r.passed;
        failed += r.failed;
    }
    printf("%ld passed, %ld failed, %ld skipped\n", passed, failed, skipped);
    // An unreadable file counts as a failure and gives 1; 2 is kept for wrong usage or no vector
    // files.
    return failed ? 1 : 0;
}
