// angles._angles: the C interface (angles/angles.h) for Python. Each call of
// the C interface runs in its own floating-point scope, so the interpreter's
// control word and flags come back as they were; every status other than
// ANGLES_OK becomes a Python exception. The array checks and conversions of
// compute_many are shared: the package (python/angles/__init__.py) turns its
// argument into an array and checks its type and shape, the module checks
// and reads its values (move_array.h) and computes them in slices, between
// which a long call runs the signal handlers (move_slices.h).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cfenv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "angles/angles.h"
#include "angles/stream/batch_stream.h"
#include "move_array.h"
#include "move_slices.h"

namespace py = pybind11;

namespace {

constexpr std::size_t kMaxThreads = angles::stream::kMaxJobs;  // as angles-batch --jobs

// A status of the C interface as the Python exception that fits it. Only
// parsing and a numeric failure of the unit (which no 32-bit input causes)
// reach here; the module never passes a null pointer or a short buffer.
[[noreturn]] void raiseStatus(int status, const std::string& context) {
  const std::string message = context + ": " + angles_status_text(status);
  if (status == ANGLES_NUMERIC_FAILURE) {
    PyErr_SetString(PyExc_FloatingPointError, message.c_str());
  } else if (status == ANGLES_TOO_LONG || status == ANGLES_NO_DIGITS ||
             status == ANGLES_BAD_DIGIT || status == ANGLES_OUT_OF_RANGE) {
    PyErr_SetString(PyExc_ValueError, message.c_str());
  } else {
    PyErr_SetString(PyExc_RuntimeError, message.c_str());
  }
  throw py::error_already_set();
}

// Why a Python object is or is not a coordinate.
enum class CoordinateCheck { accepted, notInteger, isBool, outOfRange };

struct CheckedCoordinate {
  CoordinateCheck check;
  std::int32_t value;  // meaningful only when accepted
};

// A numpy bool is no subclass of bool, and numpy need not be imported to
// know one by its type's name.
bool isBool(PyObject* item) {
  return PyBool_Check(item) != 0 || std::string_view(Py_TYPE(item)->tp_name) == "numpy.bool_";
}

// One coordinate: a Python integer (or anything with __index__, such as a
// numpy integer) within the 32-bit range. A bool is refused: True as a
// coordinate is a mistake, not a 1.
CheckedCoordinate checkCoordinate(PyObject* item) {
  py::object number;
  if (PyLong_CheckExact(item) == 0) {
    if (isBool(item)) return {CoordinateCheck::isBool, 0};
    number = py::reinterpret_steal<py::object>(PyNumber_Index(item));
    if (!number) {
      // TypeError is what an object without __index__ (or with a broken
      // one) raises; anything else, such as KeyboardInterrupt or
      // MemoryError from inside __index__, is the caller's as it stands.
      if (PyErr_ExceptionMatches(PyExc_TypeError) == 0) throw py::error_already_set();
      PyErr_Clear();
      return {CoordinateCheck::notInteger, 0};
    }
    item = number.ptr();
  }
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(item, &overflow);
  if (overflow != 0 || value < INT32_MIN || value > INT32_MAX) {
    return {CoordinateCheck::outOfRange, 0};
  }
  return {CoordinateCheck::accepted, static_cast<std::int32_t>(value)};
}

// checkCoordinate for item `index` of the point `name`, raising TypeError or
// OverflowError with both in the message.
std::int32_t coordinateOf(py::handle item, const char* name, int index) {
  const CheckedCoordinate checked = checkCoordinate(item.ptr());
  if (checked.check == CoordinateCheck::accepted) return checked.value;
  const std::string where = std::string(name) + "[" + std::to_string(index) + "]";
  if (checked.check == CoordinateCheck::outOfRange) {
    const std::string message =
        where + " = " + std::string(py::str(item)) + " is outside the 32-bit range";
    PyErr_SetString(PyExc_OverflowError, message.c_str());
    throw py::error_already_set();
  }
  throw py::type_error(where + " must be an integer, not " +
                       std::string(Py_TYPE(item.ptr())->tp_name));
}

struct PointArgument {
  std::int32_t coordinates[3];
};

// Strings and raw memory, which are sequences of integers to Python but not
// points: bytes and bytearray are byte strings (parse_coordinate reads bytes
// as a coordinate's text, and b"123" as a point would be 49, 50, 51), and a
// memoryview's items are whatever its format makes of the bytes (b"\xff" is
// 255 as "B" and -1 as "b"); the typed object it views (an array.array, a
// numpy array) is taken instead.
bool isStringOrMemory(PyObject* point) {
  return PyUnicode_Check(point) != 0 || PyBytes_Check(point) != 0 ||
         PyByteArray_Check(point) != 0 || PyMemoryView_Check(point) != 0;
}

// A point: any sequence of three coordinates (a tuple, a list, a numpy row,
// an array.array), but not a string or a memoryview.
PointArgument pointOf(py::handle point, const char* name) {
  if (PySequence_Check(point.ptr()) == 0 || isStringOrMemory(point.ptr())) {
    throw py::type_error(std::string(name) + " must be a sequence of three integers, not " +
                         std::string(Py_TYPE(point.ptr())->tp_name));
  }
  // A tuple or a list as it stands, anything else copied into a list once.
  const auto items = py::reinterpret_steal<py::object>(PySequence_Fast(point.ptr(), name));
  if (!items) throw py::error_already_set();
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(items.ptr());
  if (size != 3) {
    throw py::value_error(std::string(name) + " must hold 3 coordinates, not " +
                          std::to_string(size));
  }
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  PointArgument result{};
  for (int i = 0; i < 3; ++i) {
    result.coordinates[i] = coordinateOf(item[i], name, i);
  }
  return result;
}

py::tuple computeAngles(py::handle start, py::handle end) {
  const PointArgument from = pointOf(start, "start");
  const PointArgument to = pointOf(end, "end");
  // One move through the engine rather than angles_compute: the same digits
  // (the engine's defining property), and an in-box move is a table lookup.
  const std::int32_t move[6] = {from.coordinates[0], from.coordinates[1], from.coordinates[2],
                                to.coordinates[0],   to.coordinates[1],   to.coordinates[2]};
  std::int32_t angles[2] = {0, 0};
  const int status = angles_compute_many(move, 1, angles, nullptr);
  if (status != ANGLES_OK) raiseStatus(status, "compute_angles");
  return py::make_tuple(angles[0], angles[1]);
}

std::string resultLine(py::handle start, py::handle end) {
  const PointArgument from = pointOf(start, "start");
  const PointArgument to = pointOf(end, "end");
  char line[ANGLES_RESULT_LINE_SIZE];
  std::size_t length = 0;
  const int status =
      angles_result_line(from.coordinates, to.coordinates, line, sizeof line, &length);
  if (status != ANGLES_OK) raiseStatus(status, "result_line");
  // The program's line ends with CR LF; the Python form leaves it to the caller.
  return std::string(line, length - 2);
}

// The library's account of the move as its one line of JSON (angles_explain),
// without the LF: what angles-batch --explain writes for it. The package
// reads it with json.loads, so the dict holds exactly the library's values.
std::string explainJson(py::handle start, py::handle end) {
  const PointArgument from = pointOf(start, "start");
  const PointArgument to = pointOf(end, "end");
  char text[ANGLES_EXPLAIN_SIZE];
  std::size_t length = 0;
  const int status = angles_explain(from.coordinates, to.coordinates, text, sizeof text, &length);
  if (status != ANGLES_OK) raiseStatus(status, "explain");
  return std::string(text, length - 1);
}

std::int32_t parseCoordinate(py::handle text) {
  std::string_view bytes;
  py::bytes encoded;
  if (PyUnicode_Check(text.ptr()) != 0) {
    encoded = py::reinterpret_steal<py::bytes>(PyUnicode_AsUTF8String(text.ptr()));
    if (!encoded) throw py::error_already_set();
  } else if (PyBytes_Check(text.ptr()) != 0) {
    encoded = py::reinterpret_borrow<py::bytes>(text);
  } else {
    throw py::type_error(std::string("text must be str or bytes, not ") +
                         Py_TYPE(text.ptr())->tp_name);
  }
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(encoded.ptr(), &data, &size) != 0) throw py::error_already_set();
  bytes = std::string_view(data, static_cast<std::size_t>(size));
  std::int32_t value = 0;
  const int status = angles_parse_coordinate(bytes.data(), bytes.size(), &value);
  if (status != ANGLES_OK) {
    raiseStatus(status, std::string(py::repr(text)) + " is not a coordinate");
  }
  return value;
}

using AngleArray = py::array_t<std::int32_t, py::array::c_style>;

// Whether an array's items are in the other byte order than this machine's:
// numpy's own test for dtype.isnative, read from the descriptor rather than
// through the attribute (a Python call for every compute_many). A dtype of
// this machine's order says '=' or names it, a single byte says '|'.
bool swappedOrder(char byteOrder) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return byteOrder == '<';
#else
  return byteOrder == '>';
#endif
}

// The view readMoveRows takes of an integer array of shape (n, 6).
angles::python::MoveArrayView viewOf(const py::array& moves) {
  const py::dtype type = moves.dtype();
  return {static_cast<const char*>(moves.data()),
          static_cast<std::size_t>(moves.shape(0)),
          moves.strides(0),
          moves.strides(1),
          type.kind() == 'i',
          static_cast<std::size_t>(type.itemsize()),
          swappedOrder(type.byteorder())};
}

[[noreturn]] void raiseOverflow(const angles::python::MoveArrayOutcome& outcome) {
  const std::string message =
      "moves[" + std::to_string(outcome.row) + ", " + std::to_string(outcome.column) +
      "] = " + angles::python::valueText(outcome) + " is outside the 32-bit range";
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

// Whether the calling thread is the interpreter's main thread, the only one
// on which Python runs signal handlers.
bool onMainThread() {
  const py::object main = py::module_::import("threading").attr("main_thread")();
  return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// Between the calling thread's slices of a long compute_many: takes the GIL
// for a moment and runs the handlers of the signals that arrived meanwhile,
// stopping the call when one raised (KeyboardInterrupt for Ctrl-C; the
// exception stays set for the caller to raise). At most every
// kSignalInterval, so that a thread waiting for the GIL (up to the
// interpreter's switch interval, 5 ms, while another thread runs Python)
// costs little of the call; Ctrl-C then takes effect within that interval
// and a slice of every thread. Off the main thread there is nothing to run,
// and the GIL is left alone.
class SignalCheck final : public angles::python::StopRequest {
 public:
  // The clock is read only for a call that checks: reading it costs as
  // much as a small call's moves.
  explicit SignalCheck(bool enabled)
      : enabled_(enabled), last_(enabled ? Clock::now() : Clock::time_point{}) {}

  bool requested() noexcept override {
    if (!enabled_) return false;
    const Clock::time_point now = Clock::now();
    if (now - last_ < kSignalInterval) return false;
    last_ = now;
    const PyGILState_STATE state = PyGILState_Ensure();
    const bool raised = PyErr_CheckSignals() != 0;
    PyGILState_Release(state);
    return raised;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSignalInterval{20};

  bool enabled_;
  Clock::time_point last_;
};

py::array computeMany(const py::array& moves, std::size_t threads) {
  if (moves.ndim() != 2 || moves.shape(1) != 6) {
    throw py::value_error("moves must have shape (n, 6)");
  }
  const char kind = moves.dtype().kind();
  if ((kind != 'i' && kind != 'u') || moves.dtype().itemsize() > 8) {
    throw py::type_error("moves must be integers");
  }
  if (threads < 1 || threads > kMaxThreads) {
    throw py::value_error("threads must lie in 1.." + std::to_string(kMaxThreads));
  }
  const angles::python::MoveArrayView view = viewOf(moves);
  AngleArray angles({static_cast<py::ssize_t>(view.rows), py::ssize_t{2}});
  std::int32_t* out = angles.mutable_data();
  SignalCheck signals(view.rows > angles::python::kSliceRows && onMainThread());
  angles::python::ManyOutcome outcome{angles::python::ManyEnd::done, {}, ANGLES_OK};
  bool outOfMemory = false;
  {
    const py::gil_scoped_release unlocked;
    try {
      outcome = angles::python::computeMoves(view, out, threads, signals);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;  // raised once the GIL is back
    }
  }
  if (outOfMemory) {
    PyErr_NoMemory();
    throw py::error_already_set();
  }
  switch (outcome.end) {
    case angles::python::ManyEnd::done:
      break;
    case angles::python::ManyEnd::outOfRange:
      raiseOverflow(outcome.read);
    case angles::python::ManyEnd::failed:
      raiseStatus(outcome.status, "compute_many");
    case angles::python::ManyEnd::stopped:
      // The exception of the signal handler that stopped the call; the
      // angles computed so far go with the array.
      throw py::error_already_set();
  }
  return std::move(angles);
}

// Calls function(*args) under the default floating-point environment (round
// to nearest, every exception masked, no flag: FE_DFL_ENV) and gives the
// calling thread back the whole environment it had before (control words,
// flags, MXCSR), also when the call raises: for package functions whose
// work is partly numpy's or pandas', which clear exception flags as they
// go, and whose own arithmetic (compute_frame's margins, read from decimal
// text) must neither round as the caller does nor trap where the caller
// has unmasked an exception.
py::object keepingFloatingPointState(const py::function& function, const py::args& args) {
  std::fenv_t saved;
  if (std::fegetenv(&saved) != 0) throw std::runtime_error("fegetenv failed");
  if (std::fesetenv(FE_DFL_ENV) != 0) {
    std::fesetenv(&saved);
    throw std::runtime_error("fesetenv failed");
  }
  struct Restore {
    std::fenv_t* environment;
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    Restore(Restore&&) = delete;
    Restore& operator=(Restore&&) = delete;
    ~Restore() { std::fesetenv(environment); }
  } restore{&saved};
  return function(*args);
}

}  // namespace

PYBIND11_MODULE(_angles, module) {
  // The docstrings carry their own signature lines, in Python's style.
  py::options options;
  options.disable_function_signatures();
  module.doc() = "The compiled core of the angles package; use the package itself.";
  module.attr("__version__") = angles_version();
  module.attr("MAX_THREADS") = kMaxThreads;

  module.def("compute_angles", &computeAngles, py::arg("start"), py::arg("end"),
             "compute_angles(start, end)\n--\n\n"
             "Return the direction angles (uX, uY) of the move from start to end.\n\n"
             "start and end are sequences of three integers (x, y, z) in the 32-bit\n"
             "range. The digits are those the angles program prints.\n\n"
             "Raises TypeError for a coordinate that is not an integer (bools\n"
             "included), ValueError for a point that does not hold three, and\n"
             "OverflowError for one outside the 32-bit range.");
  module.def("result_line", &resultLine, py::arg("start"), py::arg("end"),
             "result_line(start, end)\n--\n\n"
             "Return the line the angles program prints for the move, without its\n"
             "CR LF, such as '[0,0,0] => [3,4,0]: uX=45 uY=90'.\n\n"
             "Takes and checks its points as compute_angles does.");
  module.def("_explain_json", &explainJson, py::arg("start"), py::arg("end"),
             "_explain_json(start, end)\n--\n\n"
             "The library's account of the move as its line of JSON, without the LF\n"
             "(angles-batch --explain); angles.explain reads it into a dict.");
  module.def("parse_coordinate", &parseCoordinate, py::arg("text"),
             "parse_coordinate(text)\n--\n\n"
             "Return the value of one coordinate argument of the angles program.\n\n"
             "text is bytes, or str (read as its UTF-8 bytes). Raises ValueError\n"
             "naming the reason when the program would reject the text.");
  module.def("_compute_many", &computeMany, py::arg("moves").noconvert(), py::arg("threads"),
             "_compute_many(moves, threads)\n--\n\n"
             "The angles of an integer array of shape (n, 6) on threads threads,\n"
             "without the GIL; angles.compute_many checks its argument first.");
  module.def("_keeping_floating_point_state", &keepingFloatingPointState, py::arg("function"),
             "_keeping_floating_point_state(function, *args)\n--\n\n"
             "Return function(*args), run under the default floating-point\n"
             "environment (round to nearest, every exception masked), with the\n"
             "caller's restored afterwards.");
}
