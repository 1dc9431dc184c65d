// angles_probe: what the package's tests and its benchmark need beside the
// package, and what the package itself must not ship. It is built on its own
// (tests/python/probe/CMakeLists.txt, by scripts/test-python.sh) and knows
// nothing of the library: the thread's floating-point state, read and loaded
// by the instructions themselves; a digest that keeps the GIL; a call that
// does nothing.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "floating_point_probe.h"

namespace py = pybind11;

namespace {

using Int32Array = py::array_t<std::int32_t, py::array::c_style>;

// The benchmark's yardstick: an extension call with six integer arguments
// that does nothing, taking them as the package's calls take theirs.
void noOperation(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t) {}

// FNV-1a (64-bit) over int32 values, each as its four bytes, low byte first,
// from `seed` on, with the GIL held throughout: the threads test's call that
// lets no other Python thread run, beside compute_many, which must.
std::uint64_t fnv1a(const Int32Array& values, std::uint64_t seed) {
  std::uint64_t digest = seed;
  const std::int32_t* value = values.data();
  for (py::ssize_t i = 0; i < values.size(); ++i) {
    auto bits = static_cast<std::uint32_t>(value[i]);
    for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
      digest ^= bits & 0xFFu;
      digest *= 0x100000001B3u;
    }
  }
  return digest;
}

py::tuple hardwareState() {
  const angles::probe::HardwareState state = angles::probe::readHardwareState();
  return py::make_tuple(state.x87Control, state.x87Flags, state.mxcsr);
}

void setHardwareState(std::uint16_t x87Control, std::uint16_t x87Flags, std::uint32_t mxcsr) {
  const angles::probe::HardwareState state{x87Control, x87Flags, mxcsr};
  if (!angles::probe::masksEverything(state)) {
    throw py::value_error("the state must mask every exception on both units");
  }
  angles::probe::loadHardwareState(state);
}

// The state as a caller of the package would see it change: the whole x87
// control word and status word and the whole MXCSR.
struct WholeState {
  std::uint16_t x87Control;
  std::uint16_t x87Status;
  std::uint32_t mxcsr;
};

WholeState readWholeState() {
  const angles::probe::HardwareState state = angles::probe::readHardwareState();
  return {state.x87Control, angles::probe::readX87StatusWord(), state.mxcsr};
}

py::tuple tupleOf(const WholeState& state) {
  return py::make_tuple(state.x87Control, state.x87Status, state.mxcsr);
}

py::tuple wholeState() { return tupleOf(readWholeState()); }

// function(*args) under any state, one that unmasks exceptions too: the
// state is loaded just before the call and the interpreter's own (which
// masks everything) again just after it, also when it raises. Returns
// (state before, state after, result), each as whole_state gives it.
py::tuple callInState(std::uint16_t x87Control, std::uint16_t x87Flags, std::uint32_t mxcsr,
                      const py::function& function, const py::args& args) {
  struct Restore {
    angles::probe::HardwareState own = angles::probe::readHardwareState();
    Restore() = default;
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    Restore(Restore&&) = delete;
    Restore& operator=(Restore&&) = delete;
    ~Restore() { angles::probe::loadHardwareState(own); }
  } restore;
  angles::probe::loadHardwareState({x87Control, x87Flags, mxcsr});
  const WholeState before = readWholeState();
  py::object result = function(*args);
  const WholeState after = readWholeState();
  angles::probe::loadHardwareState(restore.own);
  return py::make_tuple(tupleOf(before), tupleOf(after), result);
}

}  // namespace

PYBIND11_MODULE(angles_probe, module) {
  py::options options;
  options.disable_function_signatures();
  module.doc() = "Probes for the angles package's tests and benchmark; not part of the package.";
  module.def("noop6", &noOperation, "noop6(a, b, c, d, e, f)\n--\n\nDo nothing with six integers.");
  module.def("fnv1a", &fnv1a, py::arg("values").noconvert(), py::arg("seed"),
             "fnv1a(values, seed)\n--\n\n"
             "FNV-1a digest of int32 values, low byte first, with the GIL held.");
  if (angles::probe::kProbeAvailable) {
    module.def("hardware_state", &hardwareState,
               "hardware_state()\n--\n\n"
               "The calling thread's (x87 control word, x87 flags, MXCSR).");
    module.def("set_hardware_state", &setHardwareState, py::arg("x87_control"),
               py::arg("x87_flags"), py::arg("mxcsr"),
               "set_hardware_state(x87_control, x87_flags, mxcsr)\n--\n\n"
               "Load a state that masks every exception.");
    module.def("whole_state", &wholeState,
               "whole_state()\n--\n\n"
               "The calling thread's (x87 control word, x87 status word, MXCSR).");
    module.def("call_in_state", &callInState, py::arg("x87_control"), py::arg("x87_flags"),
               py::arg("mxcsr"), py::arg("function"),
               "call_in_state(x87_control, x87_flags, mxcsr, function, *args)\n--\n\n"
               "Call function(*args) under any state, unmasked exceptions too, and\n"
               "return (state before, state after, result), as whole_state gives them.");
  }
}
