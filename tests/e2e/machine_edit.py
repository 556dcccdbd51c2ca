#!/usr/bin/env python3
"""Changes a machine file (tests/wine/machine_file.h) while the program runs, as a user or the
hardware would: the laptop's keys change the panel's brightness, a monitor stops answering, a
monitor is unplugged and plugged in again.

    machine_edit.py FILE SECTION INDEX NAME VALUE   sets one setting of a section
    machine_edit.py FILE cut SECTION INDEX          takes a section out, printing it
    machine_edit.py FILE paste SECTION INDEX        puts the section on stdin back as number INDEX

SECTION is panel, monitor or physical; INDEX counts the sections of that kind from 0. A section
pasted goes before the one that has its number, or after the one before it, so that a physical
monitor stays with its desktop monitor. The file is replaced in one step, so that a stand-in
library reading it never sees half of it."""
import os
import sys


def section_bounds(lines, section, index):
    """The first and the end line of section number INDEX of its kind, header included; None
    when there is no such section."""
    header = f"[{section}]"
    seen = -1
    for number, line in enumerate(lines):
        if line == header:
            seen += 1
            if seen == index:
                end = number + 1
                while end < len(lines) and not lines[end].startswith("["):
                    end += 1
                return number, end
    return None


def set_setting(lines, section, index, name, value):
    bounds = section_bounds(lines, section, index)
    if bounds is None:
        return False
    start, end = bounds
    setting = f"{name} {value}"
    for number in range(start + 1, end):
        if lines[number].split(" ", 1)[0] == name:
            lines[number] = setting
            break
    else:
        lines.insert(end, setting)
    return True


def cut(lines, section, index):
    bounds = section_bounds(lines, section, index)
    if bounds is None:
        return False
    start, end = bounds
    sys.stdout.write("".join(line + "\n" for line in lines[start:end]))
    del lines[start:end]
    return True


def paste(lines, section, index):
    pasted = sys.stdin.read().splitlines()
    if not pasted or pasted[0] != f"[{section}]":
        sys.exit(f"stdin holds no [{section}] section")
    bounds = section_bounds(lines, section, index)
    if bounds is not None:
        at = bounds[0]
    elif index == 0:
        at = len(lines)
    else:
        before = section_bounds(lines, section, index - 1)
        if before is None:
            return False
        at = before[1]
    lines[at:at] = pasted
    return True


def main() -> int:
    args = sys.argv[1:]
    if len(args) == 5:
        path, section, index, name, value = args
        edit = lambda lines: set_setting(lines, section, int(index), name, value)
    elif len(args) == 4 and args[1] in ("cut", "paste"):
        path, operation, section, index = args
        edit = lambda lines: (cut if operation == "cut" else paste)(lines, section, int(index))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    with open(path, encoding="utf-8") as machine:
        lines = machine.read().splitlines()
    if not edit(lines):
        print(f"{path}: no [{section}] number {index}", file=sys.stderr)
        return 1
    fresh = path + ".edit"
    with open(fresh, "w", encoding="utf-8") as machine:
        machine.write("\n".join(lines) + "\n")
    os.replace(fresh, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
