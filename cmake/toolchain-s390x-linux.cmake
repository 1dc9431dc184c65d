# 64-bit IBM Z (s390x) Linux: a big-endian CPU without an x87, so the library
# uses the software model of the extended unit, and any byte-order assumption
# shows in the tests. Every program is linked statically and runs on this
# machine under qemu-user.
#
# The compiler is clang with Debian's s390x C and C++ runtimes
# (libstdc++-12-dev-s390x-cross) and binutils-s390x-linux-gnu: Debian's
# g++-s390x-linux-gnu cannot be installed beside g++-multilib, which the i686
# suite needs. MPFR and GMP come from Debian's s390x packages unpacked under
# the preset's CMAKE_PREFIX_PATH (scripts/install-test-deps.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET s390x-linux-gnu)
# The target's multiarch directories; never the host's.
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu
                      /usr/lib/i386-linux-gnu /lib/i386-linux-gnu /usr/include/i386-linux-gnu)
# Static images need neither the target's dynamic loader nor its shared
# libraries at run time, so the emulator runs them without a sysroot.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(QEMU_S390X qemu-s390x)
if(QEMU_S390X)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_S390X})
endif()
