#!/usr/bin/python3
"""Writes the resource archive of one model (or of "Commons"): a zip file with the given member files.

Usage: make_resource_archive.py <output.rsc> [--generated <folder>] [member files...]

Each member is stored under its file name. The files of the --generated folder (the art generator's output for this
archive) are members too, and a generated file replaces a given member of the same name, which is a placeholder
until the art exists. Two members of one name are refused: the reader would only ever find the first.

The archive is written to a temporary name beside the output and renamed over it, so an interrupted build never
leaves a half-written archive that would count as installed.
"""

import os
import sys
import zipfile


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
        sys.stderr.write("usage: make_resource_archive.py <output.rsc> [--generated <folder>] [member files...]\n")
        return 2
    output = argv[1]
    rest = argv[2:]
    generated_folder = None
    if len(rest) >= 2 and rest[0] == "--generated":
        generated_folder = rest[1]
        rest = rest[2:]
    try:
        members = collect_members(generated_folder, rest)
    except ValueError as error:
        sys.stderr.write("%s: %s\n" % (output, error))
        return 1
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for member in members:
            # A fixed time stamp keeps the archive the same from one build to the next.
            info = zipfile.ZipInfo(os.path.basename(member), date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(member, "rb") as source:
                archive.writestr(info, source.read())
    with zipfile.ZipFile(temporary) as archive:
        damaged = archive.testzip()
        if damaged is not None:
            sys.stderr.write("damaged member in %s: %s\n" % (output, damaged))
            return 1
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
