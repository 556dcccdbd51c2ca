#!/usr/bin/env python3
"""Prints a 128-byte EDID 1.4 base block in hexadecimal, for the emulated monitors of the tests.

    make_edid.py MAKER PRODUCT NAME [SERIAL]

MAKER is three characters of the PNP id alphabet ('@' to '_', as the five-bit codes 0-31 spell
them), PRODUCT the product code in hexadecimal, NAME the monitor name descriptor (up to 13
characters). The block has a valid checksum.
"""
import sys


def edid(maker: str, product: int, name: str, serial: int) -> bytes:
    block = bytearray(128)
    block[0:8] = bytes([0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00])
    codes = [ord(c) - ord("@") for c in maker]
    if len(codes) != 3 or any(not 0 <= c <= 31 for c in codes):
        raise SystemExit(f"bad maker id {maker!r}")
    maker_id = (codes[0] << 10) | (codes[1] << 5) | codes[2]
    block[8:10] = maker_id.to_bytes(2, "big")
    block[10:12] = product.to_bytes(2, "little")
    block[12:16] = serial.to_bytes(4, "little")
    block[16], block[17] = 1, 32  # week 1 of 2022
    block[18], block[19] = 1, 4  # EDID 1.4
    block[20] = 0xA5  # digital input, 8 bits per colour, DisplayPort
    block[21], block[22] = 60, 34  # 60 x 34 cm
    block[23] = 120  # gamma 2.2
    block[24] = 0x06  # RGB 4:4:4, preferred timing has native format
    # Descriptor 1: a detailed timing (1920x1080 at 60 Hz, 148.5 MHz).
    block[54:72] = bytes.fromhex("023a801871382d40582c450056502100001e")
    # Descriptor 2: the monitor name, ended by a line feed and padded with blanks.
    text = name.encode("ascii")[:13]
    text = (text + b"\n" + b" " * 13)[:13]
    block[72:90] = bytes([0, 0, 0, 0xFC, 0]) + text
    # Descriptors 3 and 4: dummy.
    block[90:108] = bytes([0, 0, 0, 0x10, 0] + [0] * 13)
    block[108:126] = bytes([0, 0, 0, 0x10, 0] + [0] * 13)
    block[126] = 0  # no extension blocks
    block[127] = (-sum(block[:127])) & 0xFF
    return bytes(block)


def main() -> None:
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    serial = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    print(edid(sys.argv[1], int(sys.argv[2], 16), sys.argv[3], serial).hex())


if __name__ == "__main__":
    main()
