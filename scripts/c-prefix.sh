# shellcheck shell=bash
# Sourced by the suites of the packages on the C interface (Rust, Go): the C
# library and the native programs of build/release, brought up to date and
# installed into build/c-prefix as a user would install them, pkg-config
# pointed there, and the programs the suites compare with
# (ANGLES_PROGRAM and ANGLES_BATCH choose others).
step "the C library and the native programs: build/release, installed into build/c-prefix"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target angles angles-batch angles_lib angles_app angles_stream \
  angles_c_static angles_c_shared >/dev/null
rm -rf build/c-prefix
cmake --install build/release --prefix build/c-prefix >/dev/null
export PKG_CONFIG_PATH=$PWD/build/c-prefix/lib/pkgconfig
export ANGLES_PROGRAM=${ANGLES_PROGRAM:-$PWD/build/release/angles}
export ANGLES_BATCH=${ANGLES_BATCH:-$PWD/build/release/angles-batch}
