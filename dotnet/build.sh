#!/usr/bin/env bash
# Builds the C# package into OUT (default build/dotnet): the assembly
# Angles.dll (with its XML documentation), the native libraries beside it
# as the package lays them out, and Angles.VERSION.nupkg, from
#   ANGLES_BUILD  the Linux build of the C library (default build/release):
#                 libangles_c.so.1, and the version, angles_version.h's
#   ANGLES_MINGW  the Windows build (default build/mingw): angles_c.dll
# With --tests it also builds the suite, OUT/Angles.Tests.dll. The package
# is the same bytes for the same files (SOURCE_DATE_EPOCH, else 2000-01-01,
# is every entry's time).
#   dotnet/build.sh [--tests] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
tests=false
if [ "${1:-}" = --tests ]; then tests=true; shift; fi
out=${1:-build/dotnet}
build=${ANGLES_BUILD:-build/release}
mingw=${ANGLES_MINGW:-build/mingw}

version=$(sed -n 's/^#define ANGLES_VERSION "\(.*\)"$/\1/p' "$build/include/angles/angles_version.h")
[ -n "$version" ] || { echo "dotnet/build.sh: no version in $build" >&2; exit 1; }
for file in "$build/libangles_c.so.1" "$mingw/angles_c.dll"; do
  [ -f "$file" ] || { echo "dotnet/build.sh: no $file: build the C library first" >&2; exit 1; }
done

package=$out/package
rm -rf "$package"
mkdir -p "$package/lib/net45" "$package/runtimes/linux-x64/native" "$package/runtimes/win-x86/native"
# The version, written from the C library's, never by hand.
printf '[assembly: System.Reflection.AssemblyVersion("%s")]\n[assembly: System.Reflection.AssemblyInformationalVersion("%s")]\n' \
  "$version" "$version" >"$out/Version.cs"
mcs -nologo -langversion:7.2 -unsafe -deterministic -warnaserror -warn:4 -target:library \
  -doc:"$package/lib/net45/Angles.xml" -out:"$package/lib/net45/Angles.dll" \
  dotnet/src/AssemblyInfo.cs dotnet/src/DirectionAngles.cs "$out/Version.cs"
# mono finds libangles_c.so for DllImport("angles_c"), Windows angles_c.dll.
cp "$build/libangles_c.so.1" "$package/runtimes/linux-x64/native/libangles_c.so"
cp "$mingw/angles_c.dll" "$package/runtimes/win-x86/native/angles_c.dll"
chmod 644 "$package"/lib/net45/* "$package"/runtimes/*/native/*

nupkg=$out/Angles.$version.nupkg
rm -f "$nupkg"
nuget pack dotnet/Angles.nuspec -BasePath "$package" -Version "$version" -OutputDirectory "$out" \
  -NoPackageAnalysis -NonInteractive -Verbosity quiet >/dev/null
/usr/bin/python3 dotnet/reproducible.py "$nupkg" "${SOURCE_DATE_EPOCH:-946684800}"

if $tests; then
  # The suite runs beside the assembly and the Linux library, as an
  # application that installed the package would.
  cp "$package/lib/net45/Angles.dll" "$package/runtimes/linux-x64/native/libangles_c.so" "$out/"
  mcs -nologo -langversion:7.2 -warnaserror -warn:4 -target:library -r:"$out/Angles.dll" \
    -r:/usr/lib/cli/nunit.framework-2.6.3/nunit.framework.dll -out:"$out/Angles.Tests.dll" \
    dotnet/tests/*.cs
fi
echo "$nupkg"
