#!/usr/bin/env python3
"""Lists the tests CTest did not run or reported as skipped, each with the reason its output
gives (a Qt Test "SKIP" line, or a line of a script saying it skipped).
Usage: skipped_tests.py CTEST_OUTPUT_FILE BUILD_DIR"""
import os
import re
import sys


def outputs(log):
    """Each test's output in LastTest.log, by test name."""
    found = {}
    for section in re.finditer(r'^\d+/\d+ Test: (.+?)\n.*?^Output:\n-+\n(.*?)^<end of output>', log,
                               re.M | re.S):
        found[section.group(1)] = section.group(2)
    return found


def reasons(output):
    lines = [line.strip() for line in output.splitlines()]
    said = [line[len("SKIP   : "):] for line in lines if line.startswith("SKIP   : ")]
    said = said or [line for line in lines
                    if "skip" in line.lower() and not re.search(r"\d+ skipped", line)]
    return said or [line for line in lines if line][-1:] or ["(no output)"]


def main():
    ctest_output, build = sys.argv[1], sys.argv[2]
    with open(ctest_output, errors="replace") as file:
        listed = re.findall(r'^\s+\d+ - (\S+) \((Skipped|Not Run|Disabled)\)$', file.read(), re.M)
    if not listed:
        return
    log_path = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    log = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
    found = outputs(log)
    print(f"test: {len(listed)} skipped in {build}:")
    for name, status in listed:
        print(f"  {name} ({status.lower()}):")
        for reason in reasons(found.get(name, "")):
            print(f"      {reason}")


if __name__ == "__main__":
    main()
