#!/usr/bin/env python3
"""Writes small seed inputs for a fuzz target into a folder: valid files of each kind the reader takes,
made here so that the fuzzer starts from the structures it has to get past."""

import struct
import sys
from pathlib import Path

IDENTITY = struct.pack("<9d", 1, 0, 0, 0, 1, 0, 0, 0, 1)


def object_head(object_id, layer=0):
    return struct.pack("<iBB", object_id, layer, 3) + IDENTITY


def primitive(points):
    body = struct.pack("<H", len(points))
    for x, y in points:
        body += struct.pack("<3d", x, y, 1)
    return body + b"\x00"


def line(object_id):
    return struct.pack("<h", 3) + object_head(object_id) + primitive([(0, 0), (1, 1)])


def container(members, index=0):
    return struct.pack("<h", index) + object_head(0) + struct.pack("<i", len(members)) + b"".join(members)


def name13(text):
    raw = text.encode()
    return bytes([len(raw)]) + raw.ljust(12, b"\x00")


def drawing(blocks=b"", block_count=0, objects=(), layers=b""):
    body = b"QZ-001" + struct.pack("<H", 1) + layers + struct.pack("<H", 256)
    body += b"\x02" + struct.pack("<i", block_count) + blocks
    body += b"\x03" + struct.pack("<i", len(objects)) + b"".join(objects)
    return body + b"\x04" + struct.pack("<i", -1)


def source_block(name, members):
    body = container(members, index=1)
    return body + b"\x01\x00" + name13(name)


def block_reference(name):
    return struct.pack("<h", 2) + object_head(0) + name13(name) + struct.pack("<3d", 0, 0, 1)


def layer_record(index, name):
    record = struct.pack("<IBBiIB", 0xFF, 0, 4, 1, 0xFFFFFF, 1) + struct.pack("<i", 2) + b"\x01\x00"
    record += b"\x01\x01\x00\x01" + bytes([len(name)]) + name.encode().ljust(31, b"\x00")
    return struct.pack("<H", index) + record


def drawing_seeds():
    nested = line(0)
    for _ in range(8):
        nested = container([nested])
    bolt = source_block("BOLT", [line(0)])
    pair = source_block("PAIR", [block_reference("BOLT"), line(1)])
    return {
        "empty.fwp": drawing(),
        "line.fwp": drawing(objects=[line(0)], layers=layer_record(1, "Outlines")),
        "nested.fwp": drawing(objects=[nested]),
        "blocks.fwp": drawing(blocks=bolt + pair, block_count=2, objects=[block_reference("PAIR")]),
        "library.blk": b"QZ-001\x02" + struct.pack("<i", 1) + bolt,
    }


def glyph(code, strokes):
    body = struct.pack("<ii", code, len(strokes))
    for stroke in strokes:
        body += struct.pack("<H", len(stroke))
        for x, y in stroke:
            body += struct.pack("<3d", x, y, 1)
    return body


def font_seeds():
    end = struct.pack("<i", -1)
    a = glyph(ord("A"), [[(0, 0), (0.5, 1), (1, 0)], [(0.25, 0.5), (0.75, 0.5)]])
    return {
        "end-only.fnd": end,
        "two-glyphs.fnd": a + glyph(ord("I"), [[(0, 0), (0, 1)], []]) + end,
        "replaced.fnd": a + glyph(ord("A"), [[(0, 0), (1, 1)]]) + end,
    }


def ini_seeds():
    return {
        "config.ini": b"; settings\n[Default]\nUnit=1\nChainTol=0.002\nMaxCurveSeg=200\nLanguage=english\n\n"
        b"[Color]\nDefLayers=$FF00\nGrid=0x800000\n",
        "language.lng": b"\xef\xbb\xbf[String]\r\n408=Two*|*lines\r\n[frmMain]\r\nsbtOpen.Hint=Open; a file\r\n",
        "odd.ini": b"key before=sections\n[ a ]\n=no key\n[A]\nx = -12\nx=second\nnot an entry\n[unclosed\n",
    }


def main():
    target, folder = sys.argv[1], Path(sys.argv[2])
    seeds = {"drawing": drawing_seeds, "vectfont": font_seeds, "ini": ini_seeds}.get(target)
    if seeds is None:
        return
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
