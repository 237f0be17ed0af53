#!/usr/bin/python3
"""Checks Flash files: header, declared length, stage rectangle, every tag up to End, one
shown frame, and that every JPEG bitmap decodes. Prints one line per file:
  PATH width_twips height_twips jpeg_width jpeg_height
Exit status 1 with a message on the first damaged file.
"""
import io
import struct
import sys
import zlib

from PIL import Image


class Bits:
    def __init__(self, data, offset):
        self.data, self.pos = data, offset * 8

    def take(self, count):
        value = 0
        for _ in range(count):
            byte = self.data[self.pos // 8]
            value = (value << 1) | ((byte >> (7 - self.pos % 8)) & 1)
            self.pos += 1
        return value

    def signed(self, count):
        value = self.take(count)
        return value - (1 << count) if count and value & (1 << (count - 1)) else value


def check(path):
    data = open(path, "rb").read()
    if data[:3] not in (b"FWS", b"CWS") or len(data) < 8:
        raise ValueError("not a Flash file")
    length = struct.unpack("<I", data[4:8])[0]
    body = zlib.decompress(data[8:]) if data[:3] == b"CWS" else data[8:]
    if 8 + len(body) != length:
        raise ValueError("declared length %d, real %d" % (length, 8 + len(body)))
    bits = Bits(body, 0)
    n = bits.take(5)
    xmin, xmax, ymin, ymax = (bits.signed(n) for _ in range(4))
    offset = (bits.pos + 7) // 8 + 4
    frames, shown, pictures, ended = struct.unpack("<H", body[offset - 2:offset])[0], 0, [], False
    while offset < len(body):
        header = struct.unpack("<H", body[offset:offset + 2])[0]
        offset += 2
        code, size = header >> 6, header & 0x3F
        if size == 0x3F:
            size = struct.unpack("<I", body[offset:offset + 4])[0]
            offset += 4
        if offset + size > len(body):
            raise ValueError("tag %d runs past the end" % code)
        content = body[offset:offset + size]
        offset += size
        if code == 0:
            ended = True
            break
        if code == 1:
            shown += 1
        if code == 21:
            with Image.open(io.BytesIO(content[2:])) as picture:
                picture.load()
                pictures.append(picture.size)
    if not ended or offset != len(body):
        raise ValueError("no End tag at the end")
    if frames != 1 or shown != 1 or not pictures:
        raise ValueError("frames %d, shown %d, pictures %d" % (frames, shown, len(pictures)))
    print(path, xmax - xmin, ymax - ymin, pictures[0][0], pictures[0][1])


def main(paths):
    for path in paths:
        try:
            check(path)
        except (OSError, ValueError, zlib.error, struct.error, IndexError) as failure:
            print("%s: %s" % (path, failure), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
