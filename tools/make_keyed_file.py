#!/usr/bin/env python3
"""Writes a keyed data file of any version (0 to 3) from records, independently of the
program's own builder, for the tests that read such files back.

    make_keyed_file.py OUTPUT --version N [--flag F] [--text T] [--block-size B]
                       [--input FILE] < records

Each input line is one record: the key, a tab, the data (bytes as in the line, UTF-8 free:
the line is read as Latin-1). Records are sorted by key as unsigned bytes and packed into
blocks of at most B raw bytes (4096 by default). Version 0 stores blocks raw; versions 1 to 3
store a 4-byte raw length and a zlib stream. Version 2 has a header text, version 3 a flag
and a header text.
"""

import argparse
import struct
import sys
import zlib


def write_keyed_file(output, records, version=3, flag=0, text="", block_size=4096):
    """Writes records [(key bytes, data bytes)] as a keyed data file; equal keys keep their
    order."""
    records = sorted(records, key=lambda r: r[0])
    blocks = []  # (first key, first record number, raw bytes)
    raw, raw_length, first_key, first_number = [], 0, None, 1
    for number, (key, data) in enumerate(records, start=1):
        rec = struct.pack(">I", len(key)) + key + struct.pack(">I", len(data)) + data
        if raw and raw_length + len(rec) > block_size:
            blocks.append((first_key, first_number, b"".join(raw)))
            raw, raw_length = [], 0
        if not raw:
            first_key, first_number = key, number
        raw.append(rec)
        raw_length += len(rec)
    if raw or not blocks:
        blocks.append((first_key or b"", first_number, b"".join(raw)))

    header = struct.pack(">III", version, len(blocks), len(records))
    text = text.encode("latin-1")
    if version >= 3:
        header += struct.pack(">I", flag)
    if version >= 2:
        header += struct.pack(">I", len(text)) + text

    index, body, body_length = [], [], 0
    for key, number, raw in blocks:
        index.append(struct.pack(">I", len(key)) + key
                     + struct.pack(">III", 0, number, body_length))
        stored = raw if version == 0 else struct.pack(">I", len(raw)) + zlib.compress(raw)
        body.append(stored)
        body_length += len(stored)

    with open(output, "wb") as out:
        out.write(header + b"".join(index) + b"".join(body))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output")
    ap.add_argument("--version", type=int, required=True, choices=range(4))
    ap.add_argument("--flag", type=int, default=0)
    ap.add_argument("--text", default="")
    ap.add_argument("--block-size", type=int, default=4096)
    ap.add_argument("--input", help="read the records from this file instead of stdin")
    args = ap.parse_args()

    if args.input:
        with open(args.input, "rb") as f:
            source = f.read()
    else:
        source = sys.stdin.buffer.read()
    records = []
    for line in source.split(b"\n"):
        if not line:
            continue
        key, _, data = line.partition(b"\t")
        records.append((key, data))
    write_keyed_file(args.output, records, args.version, args.flag, args.text, args.block_size)


if __name__ == "__main__":
    main()
