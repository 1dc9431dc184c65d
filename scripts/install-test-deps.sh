#!/usr/bin/env bash
# Installs, with apt-get and only when missing, what the test suites need on
# Debian 12: the MPFR oracle, the 32-bit and Windows cross toolchains, Wine,
# clang's fuzzing runtime, the formatting/lint tools, the benchmark library,
# and the tools that check the release packages.
set -euo pipefail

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
)
# The release packages' checks: manual pages, Debian's package checker, the
# zip, and the pkg-config consumer.
packages+=(mandoc lintian unzip pkg-config)
# Test-time only, for the -m32 suite's oracle: the i386 MPFR.
packages+=(libmpfr-dev:i386 libgmp-dev:i386)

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
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
