#!/usr/bin/env python3
"""Reads 'hex-input<TAB>verdict' lines of the decimal fuzz target and checks each verdict with
Python's decimal module: what is accepted must be a plain decimal number in range, read with
half-even rounding to at most 28 digits after the point; what is refused must not be one."""
import re
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN

getcontext().prec = 200
LIMIT = 2**96
NUMBER = re.compile(r"[ \t]*([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)[ \t]*")


def reference(text):
    match = NUMBER.fullmatch(text)  # not match with "$": it would let a final line break through
    if not match:
        return "refused"
    value = Decimal(match.group(1) + match.group(2))
    for scale in range(28, -1, -1):
        rounded = value.quantize(Decimal(1).scaleb(-scale), rounding=ROUND_HALF_EVEN)
        if abs(rounded.scaleb(scale)) < LIMIT:
            return "0" if rounded == 0 else format(rounded.normalize(), "f")
    return "refused"


failures = 0
checked = 0
for line in sys.stdin:
    hexed, verdict = line.rstrip("\n").split("\t")
    try:
        text = bytes.fromhex(hexed).decode("utf-8")
    except UnicodeDecodeError:
        continue  # the program reads only text; invalid UTF-8 became replacement characters
    checked += 1
    expected = reference(text)
    if expected != verdict:
        failures += 1
        print(f"{text!r}: program {verdict}, reference {expected}")
print(f"checked {checked} inputs, {failures} disagreements")
if checked == 0:
    # An empty corpus or a fuzz target that printed nothing has checked nothing: never a pass.
    print("no input was checked: the fuzz target gave no verdicts")
    sys.exit(1)
sys.exit(1 if failures else 0)
