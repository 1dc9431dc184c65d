#!/usr/bin/python3
"""Makes the C# package's bytes depend on its files alone (dotnet/build.sh
runs it on every package it makes):

  reproducible.py FILE.nupkg EPOCH

nuget pack stamps each entry with the time of the build, and the package's
core properties with the name and release of the system it ran on: the
entries get the time EPOCH (seconds since 1970, UTC) and mode 644, the
properties the tool's name alone. (The assembly needs nothing: mcs
-deterministic derives its module id from its contents.)
"""

import re
import sys
import time
import zipfile


def fix_nupkg(path, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip holds no time before 1980
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w") as target:
        for info, data in entries:
            if info.filename.endswith(".psmdcp"):
                data = re.sub(rb"(<lastModifiedBy>[^;<]*);[^<]*</lastModifiedBy>",
                              rb"\1</lastModifiedBy>", data)
            info.date_time = stamp
            info.create_system = 3
            info.external_attr = 0o644 << 16
            target.writestr(info, data, compress_type=info.compress_type)


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit():
        sys.exit(__doc__)
    fix_nupkg(argv[1], int(argv[2]))


if __name__ == "__main__":
    main(sys.argv)
