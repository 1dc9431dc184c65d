#!/usr/bin/env bash
# Builds the library packages beside the programs' angles .debs:
#   libangles-c1_VERSION_ARCH.deb     the C interface's shared library,
#                                     libangles_c.so.1 (its SONAME names the
#                                     package), with its symbols and shlibs
#   libangles-dev_VERSION_ARCH.deb    the headers, the archives, the .so link,
#                                     the pkg-config files and the CMake package
#   python3-angles_VERSION_amd64.deb  the module of the Python wheel, for
#                                     Debian's python3, in dist-packages
#   libsqlite3-mod-angles_VERSION_amd64.deb
#                                     the SQLite extension angles.so, in the
#                                     multiarch library directory, where
#                                     SQLite's .load finds it by name
#   postgresql-15-angles_VERSION_amd64.deb
#                                     the PostgreSQL 15 extension: angles.so
#                                     in the server's pkglibdir, its control
#                                     file and SQL script in its extension
#                                     folder
# for amd64 and (the libraries) i386, into DIR, and prints their file names,
# one a line. The libraries come from build/deb-ARCH, configured afresh here
# for the prefix /usr with Debian's multiarch library directory, without
# tests (i386 with the m32 preset's toolchain file); the module is the release
# wheel's, unpacked; the SQL extensions are built on build/deb-amd64's C
# interface (PostgreSQL's with PGXS, in build/deb-amd64/postgresql).
#
# The packages are the same bytes from any clone at any path: every mtime is
# SOURCE_DATE_EPOCH (default: the last commit's time), the files are owned by
# root and listed in order (dpkg-deb --root-owner-group sorts them), modes are
# set, not inherited from the umask, and no build path reaches a binary
# (-ffile-prefix-map, and the wheel's own build maps its paths too).
# Usage: scripts/make-debs.sh DIR WHEEL
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "make-debs.sh: $*" >&2
  exit 1
}
[ $# -eq 2 ] || fail "usage: scripts/make-debs.sh DIR WHEEL"
out=$1
wheel=$2
[ -f "$wheel" ] || fail "no wheel $wheel"
templates=packaging/debian
abs_templates=$PWD/$templates
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
# Nothing of this machine's locale or time zone in the packages' text.
export LC_ALL=C TZ=UTC
umask 022
names=()

# No build path in a binary: this tree mapped to "." (the build directory is
# inside it), as Debian's own builds map theirs. Read-only relocations, bound
# at load time. Given as CXXFLAGS and LDFLAGS, which CMake adds to a
# toolchain file's own flags (-m32). (Debian's _FORTIFY_SOURCE and
# -fstack-protector-strong are left out: with them this tree does not build
# without warnings, ftruncate's result in the programs' output and an x87
# operand written as 4+(%rsp).) The one C source, the SQLite extension's,
# takes Debian's -D_FORTIFY_SOURCE=2 as PGXS gives it to the PostgreSQL one.
build_flags=(CXXFLAGS="-ffile-prefix-map=$PWD=." CFLAGS="-ffile-prefix-map=$PWD=. -D_FORTIFY_SOURCE=2"
  LDFLAGS="-Wl,-z,relro -Wl,-z,now")

# build_tree ARCH CMAKE-ARGUMENT... : build/deb-ARCH, configured afresh (no cache
# of an earlier run's flags) and built; sets version, maintainer.
build_tree() {
  local arch=$1
  shift
  local dir=build/deb-$arch
  echo "-- $dir" >&2
  rm -rf "$dir"
  env "${build_flags[@]}" cmake -S . -B "$dir" "$@" -DCMAKE_BUILD_TYPE=Release \
    -DANGLES_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR="lib/$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)" \
    >/dev/null
  cmake --build "$dir" >/dev/null
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  maintainer=$(sed -n 's/^ANGLES_PACKAGE_CONTACT:STRING=//p' "$dir/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in $dir/CMakeCache.txt"
  [ -n "$maintainer" ] || fail "no ANGLES_PACKAGE_CONTACT in $dir/CMakeCache.txt"
}

# shlibs_depends ARCH FILE... : the Depends that dpkg-shlibdeps finds for
# them, in the scratch source tree it needs (it reads debian/control).
shlibs_depends() {
  local arch=$1 source=$work/source
  shift
  mkdir -p "$source/debian"
  printf 'Source: angles\nMaintainer: %s\n\nPackage: angles\nArchitecture: any\n' \
    "$maintainer" >"$source/debian/control"
  local files=() f
  for f in "$@"; do files+=("-e$PWD/$f"); done
  (cd "$source" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O "${files[@]}" 2>shlibdeps.err) |
    sed -n 's/^shlibs:Depends=//p' || { cat "$source/shlibdeps.err" >&2; return 1; }
}

# pack PACKAGE ARCH DEPENDS [PYTHON-DEPENDS] : $work/PACKAGE with its
# documentation and control file, as DIR/PACKAGE_VERSION_ARCH.deb.
pack() {
  local package=$1 arch=$2 depends=$3 python_depends=${4:-} root=$work/$1
  # Each package's documentation: the licence and the Debian changelog the
  # angles package has (made from CHANGELOG.md by the build).
  local doc=$root/usr/share/doc/$package
  mkdir -p "$doc" "$root/DEBIAN"
  cp LICENSE "$doc/copyright"
  cp "build/deb-$arch/package-files/changelog.gz" "$doc/changelog.gz"
  # Lintian's notes that do not apply, each with its reason.
  if [ -f "$templates/$package.lintian-overrides" ]; then
    mkdir -p "$root/usr/share/lintian/overrides"
    cp "$templates/$package.lintian-overrides" "$root/usr/share/lintian/overrides/$package"
  fi
  # Modes set, not inherited: directories 0755, files 0644 (a shared object
  # is not run, lintian wants it not executable), maintainer scripts 0755.
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  local script
  for script in postinst prerm; do
    if [ -f "$templates/$package.$script" ]; then
      cp "$templates/$package.$script" "$root/DEBIAN/$script"
      chmod 0755 "$root/DEBIAN/$script"
    fi
  done
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 -r md5sum) >"$root/DEBIAN/md5sums"
  local installed_size
  installed_size=$(du -s --apparent-size --block-size=1024 --exclude=DEBIAN "$root" | cut -f1)
  sed -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$arch/g" -e "s/@MAINTAINER@/$maintainer/g" \
    -e "s/@INSTALLED_SIZE@/$installed_size/g" -e "s/@SHLIBS_DEPENDS@/$depends/g" \
    -e "s/@PYTHON_DEPENDS@/$python_depends/g" "$templates/$package.control" >"$root/DEBIAN/control"
  ! grep -q "@[A-Z_]*@" "$root/DEBIAN/control" || fail "$package: a field of its control file is not filled in"
  # Every mtime SOURCE_DATE_EPOCH, symlinks' own included: not only clamped,
  # since a file of the tree edited before the last commit is older than it.
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local name=${package}_${version}_$arch.deb
  rm -f "$out/$name"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$name" >/dev/null
  names+=("$name")
}

# libraries ARCH CMAKE-ARGUMENT... : libangles-c1 and libangles-dev for ARCH.
libraries() {
  local arch=$1
  build_tree "$@"
  multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  work=build/deb-$arch/debs
  mkdir -p "$work"
  local stage=$work/stage
  DESTDIR=$PWD/$stage cmake --install "build/deb-$arch" >/dev/null
  local lib=usr/lib/$multiarch c_library=libangles_c.so.$version
  [ -f "$stage/$lib/$c_library" ] || fail "the install made no $lib/$c_library"
  # move PACKAGE PATH... : files (or symlinks) of the install into PACKAGE.
  move() {
    local package=$1 path
    shift
    for path in "$@"; do
      [ -e "$stage/$path" ] || [ -L "$stage/$path" ] || fail "the install made no $path"
      mkdir -p "$work/$package/$(dirname "$path")"
      mv "$stage/$path" "$work/$package/$path"
    done
  }
  move libangles-c1 "$lib/$c_library" "$lib/libangles_c.so.${version%%.*}"
  move libangles-dev "$lib/libangles_c.so" usr/include/angles "$lib/cmake/angles" "$lib/pkgconfig"
  (cd "$stage" && for a in "$lib"/*.a; do echo "$a"; done) >"$work/archives"
  mapfile -t archives <"$work/archives"
  move libangles-dev "${archives[@]}"
  # The programs and their pages are the angles package's (cpack's, from the
  # release build): dropped here. Nothing else may be left over.
  rm -f "$stage"/usr/bin/angles "$stage"/usr/bin/angles-batch \
    "$stage"/usr/share/man/man1/angles.1 "$stage"/usr/share/man/man1/angles-batch.1
  left=$(find "$stage" ! -type d | sed "s|^$stage/||")
  [ -z "$left" ] || fail "installed files no package holds: $left"

  # Shared objects as Debian ships them: no symbol table, no .comment or
  # .note sections; archives without debug sections or .comment, and
  # deterministic (no dates, owners or modes in their headers).
  strip --remove-section=.comment --remove-section=.note --strip-unneeded \
    "$work/libangles-c1/$lib/$c_library"
  local a
  for a in "$work/libangles-dev/$lib"/*.a; do
    strip --strip-debug --remove-section=.comment --remove-section=.note \
      --enable-deterministic-archives "$a"
  done

  # The symbols file: the committed list, checked against what the library
  # really exports (-c4: a symbol added or gone fails), written as
  # DEBIAN/symbols; and shlibs for tools that read no symbols.
  local abs_work=$PWD/$work
  mkdir -p "$work/libangles-c1/DEBIAN" "$work/source/debian"
  printf 'Source: angles\nMaintainer: %s\n\nPackage: libangles-c1\nArchitecture: any\n' \
    "$maintainer" >"$work/source/debian/control"
  (cd "$work/source" && dpkg-gensymbols -plibangles-c1 -v"$version" -a"$arch" -c4 \
    -I"$abs_templates/libangles-c1.symbols" -P"$abs_work/libangles-c1" \
    -O"$abs_work/libangles-c1/DEBIAN/symbols") ||
    fail "libangles_c.so.1's exports differ from $templates/libangles-c1.symbols ($arch)"
  printf 'libangles_c %s libangles-c1 (>= %s)\n' "${version%%.*}" "$version" \
    >"$work/libangles-c1/DEBIAN/shlibs"
  cp "$templates/libangles-c1.triggers" "$work/libangles-c1/DEBIAN/triggers"
  local depends
  depends=$(shlibs_depends "$arch" "$work/libangles-c1/$lib/$c_library")
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependency of $c_library ($arch)"
  pack libangles-c1 "$arch" "$depends"
  pack libangles-dev "$arch" ""
}

# python_module WHEEL : python3-angles for amd64, from the wheel; after the amd64
# libraries (their build's changelog and version).
python_module() {
  local wheel=$1 arch=amd64
  case "$wheel" in
    */angles-"$version"-*.whl) ;;
    *) fail "$wheel is not a wheel of angles $version" ;;
  esac
  work=build/deb-$arch/debs
  # The module: the wheel's package directory and its metadata, without
  # RECORD (pip's list of what it installed; dpkg keeps that list here), the
  # licence (the package's copyright file) and top_level.txt (the module's
  # name, which the directory beside it says).
  local python_root=usr/lib/python3/dist-packages root=$work/python3-angles
  mkdir -p "$root/$python_root"
  unzip -q "$wheel" -d "$root/$python_root"
  rm -f "$root/$python_root/angles-$version.dist-info"/{RECORD,LICENSE,top_level.txt}
  local extensions=("$root/$python_root"/angles/_angles.cpython-*.so)
  [ -f "${extensions[0]}" ] || fail "$wheel holds no extension angles/_angles.cpython-*.so"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "${extensions[0]}"
  # Its ABI tag, cpython-311, names the one Python it loads into.
  local abi
  abi=$(basename "${extensions[0]}" | sed -n 's/^_angles\.cpython-\([0-9]\)\([0-9]*\)-.*/\1.\2/p')
  [ -n "$abi" ] || fail "no CPython version in the extension's name ${extensions[0]##*/}"
  local depends
  depends=$(shlibs_depends "$arch" "${extensions[0]}")
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependency of the extension"
  pack python3-angles "$arch" "$depends" "python3 (>= $abi~), python3 (<< ${abi%%.*}.$((${abi#*.} + 1)))"
}

# sqlite_module : libsqlite3-mod-angles for amd64, the extension of
# build/deb-amd64; after the amd64 libraries. SQLite's .load NAME opens
# NAME.so through the loader's search path and calls sqlite3_NAME_init: the
# file is angles.so in the multiarch directory, which the loader searches.
# (Named as Debian names SQLite's loadable modules, libsqlite3-mod-*.)
sqlite_module() {
  local arch=amd64 extension=build/deb-amd64/angles.so
  [ -f "$extension" ] || fail "build/deb-amd64 made no SQLite extension angles.so"
  work=build/deb-$arch/debs
  local root=$work/libsqlite3-mod-angles lib=usr/lib/$multiarch
  mkdir -p "$root/$lib"
  cp "$extension" "$root/$lib/angles.so"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/$lib/angles.so"
  local depends
  depends=$(shlibs_depends "$arch" "$root/$lib/angles.so")
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependency of the SQLite extension"
  pack libsqlite3-mod-angles "$arch" "$depends"
}

# postgresql_module : postgresql-15-angles for amd64, built with PGXS on
# build/deb-amd64's archive libangles_c.a and installed where the server of
# /usr/lib/postgresql/15 looks (its pg_config's pkglibdir and
# sharedir/extension). COPT is PGXS's way in for flags of one's own: the
# tree's path mapped to ".", since the server's error macros name their
# source file. Debian's server flags give the object the rest (-g goes with
# the strip).
postgresql_module() {
  local arch=amd64 pg_config=/usr/lib/postgresql/15/bin/pg_config
  [ -x "$pg_config" ] || fail "no $pg_config (Debian's postgresql-server-dev-15)"
  work=build/deb-$arch/debs
  local build=build/deb-$arch/postgresql stage=$PWD/$work/postgresql-stage
  local root=$work/postgresql-15-angles
  rm -rf "$build" "$stage"
  mkdir -p "$build"
  local pgxs=(make -s -C "$build" -f "$PWD/src/bindings/postgresql/Makefile"
    PG_CONFIG="$pg_config" ANGLES_BUILD="$PWD/build/deb-$arch" COPT="-ffile-prefix-map=$PWD=.")
  "${pgxs[@]}" >/dev/null
  "${pgxs[@]}" install DESTDIR="$stage" >/dev/null
  local pkglib share
  pkglib=$("$pg_config" --pkglibdir)
  share=$("$pg_config" --sharedir)/extension
  local path
  for path in "$pkglib/angles.so" "$share/angles.control" "$share/angles--$version.sql"; do
    [ -f "$stage$path" ] || fail "PGXS installed no $path"
    mkdir -p "$root$(dirname "$path")"
    mv "$stage$path" "$root$path"
  done
  local left
  left=$(find "$stage" ! -type d | sed "s|^$stage||")
  [ -z "$left" ] || fail "PGXS installed files no package holds: $left"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root$pkglib/angles.so"
  local depends
  depends=$(shlibs_depends "$arch" "$root$pkglib/angles.so")
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependency of the PostgreSQL extension"
  pack postgresql-15-angles "$arch" "$depends"
}

libraries amd64 -DANGLES_BUILD_SQLITE=ON
python_module "$wheel"
sqlite_module
postgresql_module
libraries i386 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-linux-i686.cmake"
printf '%s\n' "${names[@]}"
