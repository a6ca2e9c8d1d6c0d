/*
** One 68000 single-step test vector as read from the shared test data, and
** the rules by which the harness treats cases where our core deliberately
** differs from the hardware.
*/
#ifndef SV_VECTOR_CASE_H
#define SV_VECTOR_CASE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct vec_state {
    uint32_t d[8];
    uint32_t a[7];
    uint32_t usp, ssp, sr, pc;
    uint32_t prefetch[2];
    std::vector<std::pair<uint32_t, uint16_t>> ram;  /* even address, word */
};

struct vec_txn {
    uint8_t kind;  /* 0 idle, 1 write, 2 read, 3 TAS, 4 read / 5 write address error */
    uint32_t cycles, fc, address, data, uds, lds;
};

struct vec_case {
    std::string file;   /* file stem, e.g. "ADD.b" */
    std::string name;
    vec_state initial, final;
    uint32_t cycles;
    std::vector<vec_txn> txns;
    uint16_t opcode() const { return (uint16_t)initial.prefetch[0]; }
    uint16_t ext1() const { return (uint16_t)initial.prefetch[1]; }
    bool has_address_error() const
    {
        for (const vec_txn &t : txns)
            if (t.kind == 4 || t.kind == 5)
                return true;
        return false;
    }
};

enum : uint32_t {
    RULE_EXEMPT = 1,         /* the case is not run against the core */
    RULE_IGNORE_CYCLES = 2,  /* state is compared, the cycle count is not */
    RULE_SR_MASK = 4,        /* the SR bits in sr_ignore are not compared */
    RULE_PC_NO_PREFETCH = 8, /* the recorded PC is the next instruction itself: the
                                hardware prefetched nothing past the instruction */
};

struct vector_rule {
    const char *files;   /* space-separated file stems ("DIVU DIVS"), "*" for all */
    const char *forms;   /* the instruction forms the rule covers */
    const char *reason;  /* the core's deliberate deviation it stands for */
    bool (*match)(const vec_case &);  /* null: every case of the files */
    uint32_t action;
    uint16_t sr_ignore;
};

extern const vector_rule vector_rules[];
extern const int vector_rule_count;

#endif
