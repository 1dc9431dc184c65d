#!/usr/bin/env bash
# Installs, with apt-get and only when missing, what the test suites need on
# Debian 12: the MPFR oracle, the 32-bit and Windows cross toolchains, Wine,
# clang's fuzzing runtime, the formatting/lint tools, the benchmark library,
# the ARM64 and s390x runtimes with qemu-user, the tools that check the
# release packages, tmux for the status line's screen, and Chromium for the
# web page's test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  libgtest-dev googletest libmpfr-dev
  # -m32: the compiler's 32-bit support and the kernel headers' i386 asm/
  # directory, without the gcc-multilib package, which conflicts with every
  # gcc cross compiler.
  g++-12-multilib linux-libc-dev:i386
  g++-mingw-w64-i686
  wine wine32:i386
  clang libclang-rt-14-dev clang-format clang-tidy
  libbenchmark-dev
  gcovr
  # The numpy text pipeline that bulk_bench measures beside angles-batch.
  python3-numpy
)
# The release packages' checks: manual pages, Debian's package checker, the
# zip, and the pkg-config consumer.
packages+=(mandoc lintian unzip pkg-config)
# The screen of a terminal, for angles-batch's status line (tmux runs the
# program and reads the screen back).
packages+=(tmux)
# The schema of angles-batch --explain, checked against its output.
packages+=(python3-jsonschema)
# The whole-degree bound's machine proofs (tests/check_proofs.sh).
packages+=(gappa)
# For regenerating the arctangent's constant table (scripts/generate-arctangent-table.py).
packages+=(python3-mpmath)
# The Python package (scripts/test-python.sh): its build (venv, pip and
# setuptools without build isolation, Python's headers, pybind11's CMake
# package), numpy, and what its tests use (pytest, hypothesis, pandas, and
# Dask with distributed for the cluster test).
packages+=(python3-venv python3-pip python3-setuptools python3-wheel python3-build python3-dev
  pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-dask python3-distributed
  python3-pytest python3-hypothesis)
# The Rust crate and the Go module (scripts/test-rust.sh, scripts/test-go.sh):
# Debian's toolchains, the oldest each package supports.
packages+=(rustc cargo golang-go)
# The SQL extensions (scripts/test-sql.sh): SQLite's extension header and
# shell, and PostgreSQL 15 with PGXS and pg_regress (its tests start a
# cluster of their own; the one the package may start is left alone).
packages+=(libsqlite3-dev sqlite3 postgresql-15 postgresql-server-dev-15)
# The Java package (scripts/test-java.sh): the JDK, and Maven with the
# plugins and JUnit 5 it takes offline from Debian's repository
# (/usr/share/maven-repo).
packages+=(openjdk-17-jdk-headless maven junit5 libmaven-resources-plugin-java
  libmaven-compiler-plugin-java libsurefire-java libmaven-jar-plugin-java libexec-maven-plugin-java)
# The C# package (scripts/test-dotnet.sh): Mono's compiler and runtime,
# nuget to pack and install it, nunit-console for its suite, and file to
# check the package's Windows DLL.
packages+=(mono-devel nuget nunit-console file)
# Test-time only, for the -m32 suite's oracle: the i386 MPFR.
packages+=(libmpfr-dev:i386 libgmp-dev:i386)
# The suites for the CPUs without an x87, run under the emulator: clang
# (above) with each target's C and C++ runtimes and binutils. Debian's
# g++-aarch64-linux-gnu and g++-s390x-linux-gnu conflict with g++-multilib.
# The ARM64 MPFR co-installs with the host's like the i386 one.
packages+=(libstdc++-12-dev-arm64-cross binutils-aarch64-linux-gnu)
packages+=(libstdc++-12-dev-s390x-cross binutils-s390x-linux-gnu)
packages+=(qemu-user)
packages+=(libmpfr-dev:arm64 libgmp-dev:arm64)
# The WebAssembly build and the npm package's tests: emscripten, and acorn
# for its JavaScript optimiser. Node and npm only where none is installed
# (they may come from elsewhere, and Debian's nodejs would fight that one).
packages+=(emscripten node-acorn)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# The web page's test (scripts/test-web.sh): headless Chromium, driven by
# puppeteer-core from npm, which downloads no browser of its own.
packages+=(chromium)
# What shows how two release packages differ when the reproducibility check
# fails (scripts/check-reproducible.sh): diffoscope without its recommended
# tools for hundreds of other formats (binutils, unzip and libarchive cover
# the packages).
lean_packages=(diffoscope-minimal)
architectures=(i386 arm64 s390x)
# The s390x MPFR and GMP are unpacked, not installed: their libc6:s390x may
# lag the host's libc6 (security updates reach fewer architectures), and
# foreign packages must match it to co-install. The static archives and
# headers are all the statically linked tests need.
s390x_prefix=build/deps/s390x-linux-gnu
s390x_debs=(libmpfr-dev:s390x libgmp-dev:s390x)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
lean_missing=()
for p in "${lean_packages[@]}"; do
  installed "$p" || lean_missing+=("$p")
done
s390x_missing=false
[ -f "$s390x_prefix/usr/lib/s390x-linux-gnu/libmpfr.a" ] || s390x_missing=true
if [ "${#missing[@]}" -eq 0 ] && [ "${#lean_missing[@]}" -eq 0 ] && ! $s390x_missing; then
  exit 0
fi

updated=false
for a in "${architectures[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
    as_root dpkg --add-architecture "$a"
  fi
done
update() {
  if ! $updated; then
    as_root apt-get update -qq
    updated=true
  fi
}
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
if [ "${#lean_missing[@]}" -gt 0 ]; then
  echo "installing without recommends: ${lean_missing[*]}"
  update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${lean_missing[@]}"
fi
if $s390x_missing; then
  echo "unpacking into $s390x_prefix: ${s390x_debs[*]}"
  update
  debs=$(mktemp -d)
  chmod a+rwx "$debs"  # apt's download user writes there
  (cd "$debs" && apt-get download -qq "${s390x_debs[@]}")
  mkdir -p "$s390x_prefix"
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$s390x_prefix"; done
  rm -rf "$debs"
fi
