#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts, one "key: value" line each:
target (the link info's local path), arguments, working folder, icon. Fails
with a message on a file that is no shortcut or ends early.

    read_shell_link.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


class Truncated(Exception):
    pass


def take(data, offset, size):
    if offset + size > len(data):
        raise Truncated(f"ends at byte {len(data)}, {offset + size} needed")
    return data[offset:offset + size]


def c_string(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Truncated("a path without its end")
    return data[offset:end].decode("latin-1")


def parse(data):
    header = take(data, 0, 0x4C)
    if struct.unpack_from("<I", header, 0)[0] != 0x4C or header[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", header, 0x14)[0]
    offset = 0x4C
    fields = {}
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", take(data, offset, 2))[0]
    if flags & HAS_LINK_INFO:
        info = offset
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", take(data, info, 20))
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            fields["target"] = c_string(data, info + base_offset)
        offset += size
    names = [(HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"), (HAS_WORKING_DIR, "working folder"),
             (HAS_ARGUMENTS, "arguments"), (HAS_ICON_LOCATION, "icon")]
    width = 2 if flags & IS_UNICODE else 1
    for bit, name in names:
        if not flags & bit:
            continue
        count = struct.unpack_from("<H", take(data, offset, 2))[0]
        raw = take(data, offset + 2, count * width)
        # Some writers count the string's terminating zero too.
        fields[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
        offset += 2 + count * width
    return fields


def main():
    if len(sys.argv) != 2:
        print("usage: read_shell_link.py FILE.lnk", file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], "rb") as f:
            fields = parse(f.read())
    except (OSError, ValueError, Truncated) as e:
        print(f"read_shell_link: {sys.argv[1]}: {e}", file=sys.stderr)
        return 1
    for key in ("target", "arguments", "working folder", "icon"):
        print(f"{key}: {fields.get(key, '')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
