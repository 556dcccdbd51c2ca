#!/usr/bin/env python3
"""Exits 0 when the X display in DISPLAY has a system tray, 1 when it has none, 2 when the display
cannot be opened.

A system tray (freedesktop.org System Tray Protocol, which Wine's notification area docks into)
is present exactly when some client owns the selection _NET_SYSTEM_TRAY_S<screen>. Only libX11
is needed, so this works wherever an X client does."""
import ctypes
import ctypes.util
import sys


def main() -> int:
    name = ctypes.util.find_library("X11")
    if name is None:
        print("libX11 not found", file=sys.stderr)
        return 2
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        print("cannot open the X display", file=sys.stderr)
        return 2
    selection = f"_NET_SYSTEM_TRAY_S{xlib.XDefaultScreen(display)}".encode()
    owner = xlib.XGetSelectionOwner(display, xlib.XInternAtom(display, selection, 0))
    xlib.XCloseDisplay(display)
    return 0 if owner else 1


if __name__ == "__main__":
    sys.exit(main())
