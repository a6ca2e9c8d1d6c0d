"""Program control: branches, DBcc, Scc, jumps, returns, traps, STOP, RESET,
NOP and the exception words."""
from core import op


def ops():
    return [
        op("1010", 0xF000, 0xA000, 4, "m68ki_exception_1010();"),
        op("1111", 0xF000, 0xF000, 4, "m68ki_exception_1111();"),
        op("illegal", 0xFFFF, 0x4AFC, 4, "m68ki_exception_illegal();"),
    ]
