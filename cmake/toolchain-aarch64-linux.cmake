# 64-bit ARM Linux. The CPU has no x87, so the library uses the software model
# of the extended unit. Every program is linked statically and runs on this
# machine under qemu-user.
#
# The compiler is clang with Debian's ARM64 C and C++ runtimes
# (libstdc++-12-dev-arm64-cross) and binutils-aarch64-linux-gnu: Debian's
# g++-aarch64-linux-gnu cannot be installed beside g++-multilib, which the
# i686 suite needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# Debian's multiarch directories for the target's libraries (MPFR and GMP from
# libmpfr-dev:arm64); never the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu
                      /usr/lib/i386-linux-gnu /lib/i386-linux-gnu /usr/include/i386-linux-gnu)
# Static images need neither the target's dynamic loader nor its shared
# libraries at run time, so the emulator runs them without a sysroot.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(QEMU_AARCH64 qemu-aarch64)
if(QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
endif()
