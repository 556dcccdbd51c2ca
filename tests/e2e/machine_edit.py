#!/usr/bin/env python3
"""Changes one setting of a machine file (tests/wine/machine_file.h) while the program runs, as a
user or the hardware would: the laptop's keys change the panel's brightness, a monitor stops
answering.

    machine_edit.py FILE SECTION INDEX NAME VALUE

SECTION is panel, monitor or physical; INDEX counts the sections of that kind from 0. The file
is replaced in one step, so that a stand-in library reading it never sees half of it."""
import os
import sys


def main() -> int:
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    path, section, index, name, value = sys.argv[1:]
    with open(path, encoding="utf-8") as machine:
        lines = machine.read().splitlines()
    header = f"[{section}]"
    seen = -1
    start = end = None
    for number, line in enumerate(lines):
        if line.startswith("["):
            if start is not None and end is None:
                end = number
            if line == header:
                seen += 1
                if seen == int(index):
                    start = number + 1
    if start is None:
        print(f"{path}: no {header} number {index}", file=sys.stderr)
        return 1
    end = len(lines) if end is None else end
    setting = f"{name} {value}"
    for number in range(start, end):
        if lines[number].split(" ", 1)[0] == name:
            lines[number] = setting
            break
    else:
        lines.insert(end, setting)
    fresh = path + ".edit"
    with open(fresh, "w", encoding="utf-8") as machine:
        machine.write("\n".join(lines) + "\n")
    os.replace(fresh, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
