/*
** Where our 68000 core deliberately differs from the hardware that recorded
** the vectors. Every rule names the forms it covers and the deviation; none
** may exempt a case only because it fails. Sections by instruction family.
*/
#include "vector_case.h"

const vector_rule vector_rules[] = {
    // ---- all instructions ----
    {"*", "any form whose hardware run took an address error",
     "the core emulates no address errors: odd word and long accesses go to the bus",
     [](const vec_case &c) { return c.has_address_error(); }, RULE_EXEMPT, 0},
    // ---- control ----
    // ---- later ----
    // ---- move ----
    // ---- addr ----
    // ---- logic ----
    // ---- arith ----
    // ---- muldiv ----
    // ---- shift ----
    // ---- bit ----
    // ---- bcd ----
};

const int vector_rule_count = (int)(sizeof vector_rules / sizeof vector_rules[0]);
