#!/usr/bin/python3
"""Writes the resource archive of one model: a zip file with the given member files (none yet).

Usage: make_resource_archive.py <output.rsc> [member files...]

Each member is stored under its file name. The archive is written to a temporary name beside the output and renamed
over it, so an interrupted build never leaves a half-written archive that would count as installed.
"""

import os
import sys
import zipfile


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: make_resource_archive.py <output.rsc> [member files...]\n")
        return 2
    output = argv[1]
    members = argv[2:]
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for member in members:
            archive.write(member, arcname=os.path.basename(member))
    with zipfile.ZipFile(temporary) as archive:
        damaged = archive.testzip()
        if damaged is not None:
            sys.stderr.write("damaged member in %s: %s\n" % (output, damaged))
            return 1
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
