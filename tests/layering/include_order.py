#!/usr/bin/env python3
"""The folders of src/ in their layers, lowest first: a file may include its own folder, a
folder of its own layer, or one below it; nothing includes shell/. Prints every include that
points up and exits 1 when there is one.  Usage: include_order.py [SRC_DIR]"""
import pathlib
import re
import sys

LAYERS = [
    ["platform"],
    ["store"],
    ["files", "text"],
    ["navigation", "views", "export", "commands", "cli"],
    ["widgets"],
    ["text/ui", "views/ui", "navigation/ui", "export/ui"],
    ["shell"],
]
LAYER_OF = {folder: depth for depth, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative: str) -> str:
    parts = relative.split("/")
    if len(parts) > 2 and parts[1] == "ui":
        return parts[0] + "/ui"
    return parts[0]


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = folder_of(relative)
        if own not in LAYER_OF:
            faults.append(f"{relative}: folder {own}/ has no layer; add it to {pathlib.Path(__file__).name}")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = folder_of(match.group(1))
            if target not in LAYER_OF or target == own:
                continue
            if target == "shell" or LAYER_OF[target] > LAYER_OF[own]:
                faults.append(f"{relative}:{number}: {own}/ includes {match.group(1)}, which sits above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order")
        return 1
    print("includes follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
