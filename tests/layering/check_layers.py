#!/usr/bin/env python3
"""Fails when a library folder includes a header of a layer above it.

Each library folder may include headers of its own folder and of the folders listed beneath it
in LAYERS (lowest first). The platform layers sit at the bottom and may include one another.
"""
import re
import sys
from pathlib import Path

LAYERS = [
    ["platform"],
    ["support/core"],
    ["support/online"],
    ["support/streams"],
    ["support/keyed"],
    ["pdf/document"],
    ["pdf/content", "pdf/content/page", "pdf/content/engine", "pdf/content/color",
     "pdf/content/font", "pdf/content/image"],
    ["pdf/devices"],
    ["book"],
    ["book/sections", "book/sections/kvf"],
    ["indexes"],
    ["export"],
    ["resources"],
    ["ui/controls", "ui/controls/page", "ui/controls/skin", "ui/controls/lists"],
    ["ui/listings"],
    ["ui/dialogs"],
    ["ui/view"],
    ["ui/app"],
    ["ui/tabs", "ui/tabs/search", "ui/tabs/view", "ui/tabs/tearpages", "ui/tabs/directories", "ui/tabs/catalog", "ui/tabs/reverse"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """Rank of the deepest layer folder that holds path, or None."""
    best, best_len = None, -1
    for rank, folders in enumerate(LAYERS):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = rank, len(folder)
    return best


def main(root):
    root = Path(root)
    faults = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        own = layer_of(relative)
        if own is None:
            continue
        for header in INCLUDE.findall(source.read_text(errors="replace")):
            target = layer_of(header)
            if target is not None and target > own:
                faults.append(f"{relative}: includes {header}, a layer above it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
