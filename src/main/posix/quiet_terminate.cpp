// The default terminate handler of this program's image. libstdc++'s own
// default prints the escaped exception's demangled type to standard error
// before it aborts, and linking it pulls the demangler and stdio's
// formatting into the static image: some 45 KiB of code that no run of a
// program which writes nothing to standard error would ever execute, but
// which every run maps (a run's resident memory is mostly the image's pages).
// Defining the handler here keeps the library's member out of the link; an
// escaped failure of the unit still gets its report first
// (escaped_failure.cpp installs that handler over this one), and anything
// else that escapes ends the process as the default would, by std::abort,
// without the text.
#include <cstdlib>

#if defined(__GLIBCXX__)
// The name is the library's own: defining it is what keeps its member out.
// NOLINTBEGIN(bugprone-reserved-identifier)
namespace __gnu_cxx {

void __verbose_terminate_handler();

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
// NOLINTEND(bugprone-reserved-identifier)
#endif
