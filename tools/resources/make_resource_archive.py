#!/usr/bin/python3
"""Writes the resource archive of one model (or of "Commons"): a zip file with the given member files.

Usage: make_resource_archive.py <output.rsc> [--generated <folder>] [--placeholder <name.png>]... [member files...]

Each member is stored under its file name. The files of the --generated folder (the art generator's output for this
archive) are members too, and a generated file replaces a given member of the same name, which is a placeholder
until the art exists. Two members of one name are refused: the reader would only ever find the first.

Each --placeholder name that no other member has becomes a small PNG of one colour, drawn from the archive's and the
member's names, so that every archive holds the pictures its readers ask for and two archives never hold the same
picture.

The archive is written to a temporary name beside the output and renamed over it, so an interrupted build never
leaves a half-written archive that would count as installed.
"""

import hashlib
import os
import struct
import sys
import zipfile
import zlib

PLACEHOLDER_SIZE = 16


def png_bytes(width, height, rgba):
    """A PNG of one colour: 8-bit RGBA, no interlace."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgba) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height, 9)) +
            chunk(b"IEND", b""))


def placeholder_png(archive_name, member_name):
    digest = hashlib.sha256((archive_name + "/" + member_name).encode("utf-8")).digest()
    return png_bytes(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, (digest[0], digest[1], digest[2], 255))


def collect_members(generated_folder, given):
    generated = []
    if generated_folder is not None and os.path.isdir(generated_folder):
        generated = [os.path.join(generated_folder, name) for name in sorted(os.listdir(generated_folder))
                     if os.path.isfile(os.path.join(generated_folder, name))]
    generated_names = {os.path.basename(path) for path in generated}
    members = [path for path in given if os.path.basename(path) not in generated_names] + generated
    seen = {}
    for path in members:
        name = os.path.basename(path)
        if name in seen:
            raise ValueError("two members named %s: %s and %s" % (name, seen[name], path))
        seen[name] = path
    return members


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: make_resource_archive.py <output.rsc> [--generated <folder>] [--placeholder <name.png>]... "
                         "[member files...]\n")
        return 2
    output = argv[1]
    rest = argv[2:]
    generated_folder = None
    placeholders = []
    while len(rest) >= 2 and rest[0] in ("--generated", "--placeholder"):
        if rest[0] == "--generated":
            generated_folder = rest[1]
        else:
            placeholders.append(rest[1])
        rest = rest[2:]
    try:
        members = collect_members(generated_folder, rest)
    except ValueError as error:
        sys.stderr.write("%s: %s\n" % (output, error))
        return 1
    archive_name = os.path.splitext(os.path.basename(output))[0]
    present = {os.path.basename(member) for member in members}
    contents = []
    for member in members:
        with open(member, "rb") as source:
            contents.append((os.path.basename(member), source.read()))
    for name in placeholders:
        if name not in present:
            present.add(name)
            contents.append((name, placeholder_png(archive_name, name)))
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name, data in contents:
            # A fixed time stamp keeps the archive the same from one build to the next.
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    with zipfile.ZipFile(temporary) as archive:
        damaged = archive.testzip()
        if damaged is not None:
            sys.stderr.write("damaged member in %s: %s\n" % (output, damaged))
            return 1
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
