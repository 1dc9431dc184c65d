#!/bin/sh
# Builds the jar's native library: the JNI glue (angles_jni.c) linked with
# the C interface's archive, libangles_c.a, and the C++ runtime, statically,
# into one libangles_jni.so that needs only the C runtime and exports only
# the native methods. Run by Maven (the generate-resources phase), or alone:
#   build.sh JAVA_HOME ANGLES_BUILD VERSION OUTPUT
# ANGLES_BUILD is a build directory of the C library (build/release): its
# libangles_c.a and include/angles/angles_version.h, whose version must be
# VERSION, the jar's.
set -eu
java_home=$1 build=$2 version=$3 output=$4
here=$(cd "$(dirname "$0")" && pwd)
include=$here/../../../../include

header=$build/include/angles/angles_version.h
if [ ! -f "$build/libangles_c.a" ] || [ ! -f "$header" ]; then
  echo "build.sh: no libangles_c.a and angles_version.h in $build: build the C library first" \
    "(cmake --preset release && cmake --build --preset release), or set -Dangles.build" >&2
  exit 1
fi
built=$(sed -n 's/^#define ANGLES_VERSION "\(.*\)"$/\1/p' "$header")
if [ "$built" != "$version" ]; then
  echo "build.sh: the library in $build is $built, the jar is to be $version" \
    "(-Drevision must be the library's version)" >&2
  exit 1
fi

mkdir -p "$(dirname "$output")"
object=$output.o
cc -std=c99 -O2 -fPIC -Wall -Wextra -Werror -pedantic -ffile-prefix-map="$here"=. \
  -I"$java_home/include" -I"$java_home/include/linux" -I"$build/include" -I"$include" \
  -c "$here/angles_jni.c" -o "$object"
c++ -shared -o "$output" "$object" "$build/libangles_c.a" -static-libstdc++ -static-libgcc \
  -Wl,--version-script="$here/angles_jni.map" -Wl,--no-undefined -s
rm -f "$object"
