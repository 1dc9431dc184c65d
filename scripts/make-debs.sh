#!/usr/bin/env bash
# Builds the library packages beside the programs' angles .deb, for amd64:
#   libangles-c1_VERSION_amd64.deb    the C interface's shared library,
#                                     libangles_c.so.1 (its SONAME names the
#                                     package), with its symbols and shlibs
#   libangles-dev_VERSION_amd64.deb   the headers, the archives, the .so link,
#                                     the pkg-config files and the CMake package
#   python3-angles_VERSION_amd64.deb  the module of the Python wheel, for
#                                     Debian's python3, in dist-packages
# into DIR, and prints their file names, one a line. The libraries come from
# build/deb-amd64, configured here for the prefix /usr with Debian's
# multiarch library directory and Debian's build flags; the module is the
# release wheel's, unpacked.
#
# The packages are the same bytes from any clone at any path: every mtime is
# SOURCE_DATE_EPOCH (default: the last commit's time), the files are
# owned by root and listed in order (dpkg-deb --root-owner-group sorts them),
# modes are set, not inherited from the umask, and no build path reaches a
# binary (-ffile-prefix-map, and the wheel's own build maps its paths too).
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
arch=amd64
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
templates=packaging/debian
build=build/deb-$arch
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
# Nothing of this machine's locale or time zone in the packages' text.
export LC_ALL=C TZ=UTC
umask 022

# No build path in a binary: this tree mapped to "." (the build directory is
# inside it), as Debian's own builds map theirs. Read-only relocations, bound
# at load time. (Debian's _FORTIFY_SOURCE and -fstack-protector-strong are
# left out: with them this tree does not build without warnings, ftruncate's
# result in the programs' output and an x87 operand written as 4+(%rsp).)
prefix_map="-ffile-prefix-map=$PWD=."
echo "-- $build" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DANGLES_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" \
  -DCMAKE_CXX_FLAGS="$prefix_map" -DCMAKE_SHARED_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF >/dev/null
cmake --build "$build" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
maintainer=$(sed -n 's/^ANGLES_PACKAGE_CONTACT:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ -n "$maintainer" ] || fail "no ANGLES_PACKAGE_CONTACT in $build/CMakeCache.txt"
case "$wheel" in
  */angles-"$version"-*.whl) ;;
  *) fail "$wheel is not a wheel of angles $version" ;;
esac

work=$build/debs
rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
DESTDIR=$PWD/$stage cmake --install "$build" >/dev/null

lib=usr/lib/$multiarch
c_library=libangles_c.so.$version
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

# The module: the wheel's package directory and its metadata, without RECORD
# (pip's list of what it installed; dpkg keeps that list here), the licence
# (the package's copyright file) and top_level.txt (the module's name, which
# the directory beside it says).
python_root=usr/lib/python3/dist-packages
mkdir -p "$work/python3-angles/$python_root"
unzip -q "$wheel" -d "$work/python3-angles/$python_root"
rm -f "$work/python3-angles/$python_root/angles-$version.dist-info"/{RECORD,LICENSE,top_level.txt}
extensions=("$work/python3-angles/$python_root"/angles/_angles.cpython-*.so)
[ -f "${extensions[0]}" ] || fail "$wheel holds no extension angles/_angles.cpython-*.so"
# Its ABI tag, cpython-311, names the one Python it loads into.
abi=$(basename "${extensions[0]}" | sed -n 's/^_angles\.cpython-\([0-9]\)\([0-9]*\)-.*/\1.\2/p')
[ -n "$abi" ] || fail "no CPython version in the extension's name ${extensions[0]##*/}"
python_next="${abi%%.*}.$((${abi#*.} + 1))"
python_depends="python3 (>= $abi~), python3 (<< $python_next)"

# Each package's documentation: the licence and the Debian changelog the
# angles package has (made from CHANGELOG.md by the build).
for package in libangles-c1 libangles-dev python3-angles; do
  doc=$work/$package/usr/share/doc/$package
  mkdir -p "$doc"
  cp LICENSE "$doc/copyright"
  cp "$build/package-files/changelog.gz" "$doc/changelog.gz"
  # Lintian's notes that do not apply, each with its reason.
  if [ -f "$templates/$package.lintian-overrides" ]; then
    mkdir -p "$work/$package/usr/share/lintian/overrides"
    cp "$templates/$package.lintian-overrides" "$work/$package/usr/share/lintian/overrides/$package"
  fi
done

# Shared objects as Debian ships them: no symbol table, no .comment or .note
# sections, not executable; archives without debug sections or .comment, and
# deterministic (no dates, owners or modes in their headers).
strip --remove-section=.comment --remove-section=.note --strip-unneeded \
  "$work/libangles-c1/$lib/$c_library" "${extensions[0]}"
for a in "$work/libangles-dev/$lib"/*.a; do
  strip --strip-debug --remove-section=.comment --remove-section=.note \
    --enable-deterministic-archives "$a"
done

# A scratch source tree for dpkg-shlibdeps and dpkg-gensymbols, which read
# debian/control for the package names.
source=$work/source
mkdir -p "$source/debian"
{
  printf 'Source: angles\nMaintainer: %s\n\n' "$maintainer"
  for package in libangles-c1 libangles-dev python3-angles; do
    printf 'Package: %s\nArchitecture: %s\n\n' "$package" "$arch"
  done
} >"$source/debian/control"
abs_work=$PWD/$work
abs_templates=$PWD/$templates

# The symbols file: the committed list, checked against what the library
# really exports (-c4: a symbol added or gone fails), written as
# DEBIAN/symbols; and shlibs for tools that read no symbols.
mkdir -p "$work/libangles-c1/DEBIAN"
(cd "$source" && dpkg-gensymbols -plibangles-c1 -v"$version" -a"$arch" -c4 \
  -I"$abs_templates/libangles-c1.symbols" -P"$abs_work/libangles-c1" \
  -O"$abs_work/libangles-c1/DEBIAN/symbols") ||
  fail "libangles_c.so.1's exports differ from $templates/libangles-c1.symbols"
printf 'libangles_c %s libangles-c1 (>= %s)\n' "${version%%.*}" "$version" \
  >"$work/libangles-c1/DEBIAN/shlibs"
cp "$templates/libangles-c1.triggers" "$work/libangles-c1/DEBIAN/triggers"
mkdir -p "$work/python3-angles/DEBIAN"
cp "$templates/python3-angles.postinst" "$work/python3-angles/DEBIAN/postinst"
cp "$templates/python3-angles.prerm" "$work/python3-angles/DEBIAN/prerm"
mkdir -p "$work/libangles-dev/DEBIAN"

# shlibs_depends FILE... : the Depends that dpkg-shlibdeps finds for them.
shlibs_depends() {
  local files=() f
  for f in "$@"; do files+=("-e$abs_work/$f"); done
  (cd "$source" && dpkg-shlibdeps -O "${files[@]}" 2>"$abs_work/shlibdeps.err") |
    sed -n 's/^shlibs:Depends=//p' || { cat "$work/shlibdeps.err" >&2; return 1; }
}
c_depends=$(shlibs_depends "libangles-c1/$lib/$c_library")
python_shlibs=$(shlibs_depends "python3-angles/$python_root/angles/${extensions[0]##*/}")
[ -n "$c_depends" ] || fail "dpkg-shlibdeps found no dependency of $c_library"
[ -n "$python_shlibs" ] || fail "dpkg-shlibdeps found no dependency of the extension"

names=()
for package in libangles-c1 libangles-dev python3-angles; do
  root=$work/$package
  # Modes set, not inherited: directories and programs 0755, the rest 0644
  # (a shared object is not run, lintian wants it not executable), the
  # maintainer scripts 0755.
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  for script in postinst prerm; do
    [ -f "$root/DEBIAN/$script" ] && chmod 0755 "$root/DEBIAN/$script"
  done
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 -r md5sum) >"$root/DEBIAN/md5sums"
  installed_size=$(du -s --apparent-size --block-size=1024 --exclude=DEBIAN "$root" | cut -f1)
  case $package in
    libangles-c1) depends=$c_depends ;;
    python3-angles) depends=$python_shlibs ;;
    *) depends= ;;
  esac
  sed -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$arch/g" -e "s/@MAINTAINER@/$maintainer/g" \
    -e "s/@INSTALLED_SIZE@/$installed_size/g" -e "s/@SHLIBS_DEPENDS@/$depends/g" \
    -e "s/@PYTHON_DEPENDS@/$python_depends/g" "$templates/$package.control" >"$root/DEBIAN/control"
  ! grep -q "@[A-Z_]*@" "$root/DEBIAN/control" || fail "$package: a field of its control file is not filled in"
  # Every mtime SOURCE_DATE_EPOCH, symlinks' own included: not only clamped,
  # since a file of the tree edited before the last commit is older than it.
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  name=${package}_${version}_$arch.deb
  rm -f "$out/$name"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$name" >/dev/null
  names+=("$name")
done
printf '%s\n' "${names[@]}"
