#!/usr/bin/env python3
"""Reference results for the Decimal tests, computed with Python's decimal module.

Reads one case a line from stdin: "add a b", "sub a b", "mul a b" or "parse text", and prints one
result a line: the value without trailing zeros or exponent, or "overflow". The result is the
exact value rounded half to even to the most digits after the point (at most 28) for which the
integer mantissa stays below 2**96.
"""
import decimal
import sys

MAX_SCALE = 28
MANTISSA_LIMIT = 2 ** 96

# Wide enough that every operation below is exact before the final rounding.
decimal.setcontext(decimal.Context(prec=200, rounding=decimal.ROUND_HALF_EVEN,
                                   Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN))


def fit(exact):
    exponent = exact.as_tuple().exponent
    for scale in range(min(MAX_SCALE, max(0, -exponent)), -1, -1):
        rounded = exact.quantize(decimal.Decimal(1).scaleb(-scale))
        if abs(rounded.scaleb(scale)) < MANTISSA_LIMIT:
            return rounded
    return None


def operand(text):
    value = fit(decimal.Decimal(text))
    if value is None or value != decimal.Decimal(text):
        raise ValueError("not a valid operand: " + text)
    return value


def text_of(value):
    if value is None:
        return "overflow"
    if value == 0:
        return "0"
    return format(value.normalize(), "f")


def evaluate(line):
    op, *args = line.split()
    if op == "parse":
        return fit(decimal.Decimal(args[0]))
    a, b = operand(args[0]), operand(args[1])
    if op == "add":
        return fit(a + b)
    if op == "sub":
        return fit(a - b)
    if op == "mul":
        return fit(a * b)
    raise ValueError("unknown operation: " + op)


def main():
    for line in sys.stdin:
        if line.strip():
            print(text_of(evaluate(line)))


if __name__ == "__main__":
    main()
