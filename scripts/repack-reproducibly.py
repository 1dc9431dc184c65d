#!/usr/bin/python3
"""Rewrites a release archive so that its bytes depend on its members' names
and contents alone (scripts/release.sh runs it on the Python packages).

  repack-reproducibly.py sdist ARCHIVE.tar.gz EPOCH
      setuptools writes each file's own time, the builder's user and group,
      and the time of the build into the gzip header: the members go, sorted
      by name, into a tar with the time EPOCH, owner root, and a gzip header
      without a name or a time.
  repack-reproducibly.py wheel ARCHIVE.whl
      the wheel takes its times from SOURCE_DATE_EPOCH, but each file's mode
      from the checkout, which follows the umask of whoever cloned it.

In both, a mode is 755 for a directory or an executable and 644 otherwise.
"""

import gzip
import io
import stat
import sys
import tarfile
import zipfile


def plain_mode(mode, directory=False):
    return 0o755 if directory or mode & stat.S_IXUSR else 0o644


def repack_sdist(path, epoch):
    with tarfile.open(path) as source:
        members = [(m, source.extractfile(m).read() if m.isfile() else None)
                   for m in source.getmembers()]
    members.sort(key=lambda member: member[0].name)
    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode="w", format=tarfile.PAX_FORMAT) as target:
        for member, data in members:
            member.mtime = epoch
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mode = plain_mode(member.mode, member.isdir())
            member.pax_headers = {}
            target.addfile(member, None if data is None else io.BytesIO(data))
    with open(path, "wb") as raw, gzip.GzipFile("", "wb", 9, raw, mtime=0) as compressed:
        compressed.write(tar.getvalue())


def repack_wheel(path):
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    # The order is the wheel's own (RECORD last, as installers expect).
    with zipfile.ZipFile(path, "w") as target:
        for info, data in entries:
            mode = info.external_attr >> 16
            kind = stat.S_IFMT(mode) or stat.S_IFREG
            info.external_attr = (kind | plain_mode(mode, stat.S_ISDIR(mode))) << 16
            target.writestr(info, data, compress_type=info.compress_type)


def main(argv):
    if len(argv) == 4 and argv[1] == "sdist":
        repack_sdist(argv[2], int(argv[3]))
    elif len(argv) == 3 and argv[1] == "wheel":
        repack_wheel(argv[2])
    else:
        sys.exit("usage: repack-reproducibly.py sdist ARCHIVE EPOCH | wheel ARCHIVE")


if __name__ == "__main__":
    main(sys.argv)
