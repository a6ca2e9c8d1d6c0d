// The 68000's host hooks for the state tests, which never run the core:
// the machine driver provides them in the program.
#include <cstdint>

int32_t gen_int_ack(int32_t) { return -1; }
void gen_instr_hook(uint32_t) {}
