#!/usr/bin/env python3
"""Reference figures for the report tests, computed with Python's decimal module.

Reads one case a line from stdin: "sum A B C ..." (the exact sum of the amounts) or "share PART
WHOLE" (PART / WHOLE in percent, rounded half to even to one decimal, empty for a zero WHOLE), and
prints one result a line: a sum without trailing zeros or exponent, a share with one decimal.
"""
import decimal
import sys

decimal.setcontext(decimal.Context(prec=400, rounding=decimal.ROUND_HALF_EVEN,
                                   Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN))


def plain(value):
    if value == 0:
        return "0"
    return format(value.normalize(), "f")


def evaluate(line):
    op, *args = line.split()
    if op == "sum":
        return plain(sum((decimal.Decimal(a) for a in args), decimal.Decimal(0)))
    part, whole = decimal.Decimal(args[0]), decimal.Decimal(args[1])
    if whole == 0:
        return ""
    share = (part * 100 / whole).quantize(decimal.Decimal("0.1"))
    if share == 0:
        share = abs(share)
    return format(share, "f")


for case in sys.stdin.read().splitlines():
    print(evaluate(case))
