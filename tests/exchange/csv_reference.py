#!/usr/bin/env python3
"""An independent reading of a CSV file for the import tests, with Python's csv module.

Reads the UTF-8 file named on the command line (RFC 4180: quotes doubled, line breaks inside
quotes kept as they are) and prints each record after the header row as one JSON array of its
fields a line. Blank lines hold no record.
"""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as source:
    records = csv.reader(source, delimiter=sys.argv[2] if len(sys.argv) > 2 else ",", strict=True)
    next(records)
    for record in records:
        if record:
            print(json.dumps(record, ensure_ascii=True))
