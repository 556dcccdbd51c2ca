#!/usr/bin/env python3
"""Reads Wine's debug output (stderr of a program run with WINEDEBUG=warn+seh) from stdin and
prints the debugger-output strings in it: the program's service log, which it sends there line
by line.

Wine traces every OutputDebugString on its "seh" channel, as a C-escaped string literal; a string
longer than Wine's trace buffer ends in '"...' and arrives cut short."""
import codecs
import re
import sys

TRACE = re.compile(r'^[0-9a-f]+:warn:seh:OutputDebugStringA "(.*)"(?:\.\.\.)?$')


def main() -> int:
    for line in sys.stdin.buffer:
        match = TRACE.match(line.decode("latin-1").rstrip("\n"))
        if match is None:
            continue
        # The escapes Wine writes (\" \\ \n \r \t \xNN) are Python's as well.
        text = codecs.decode(match.group(1), "unicode_escape")
        sys.stdout.write(text.replace("\r\n", "\n").rstrip("\n") + "\n")
        # Entries are shown as they come when the log is followed live.
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
