// Package angles gives the whole-degree direction angles uX and uY of a move
// between two points of the three-dimensional integer grid, with exactly the
// digits of the angles program. It is a thin layer over the project's C
// library, <angles/angles.h>, linked from its archive libangles_c.a, which
// cgo finds through pkg-config's angles-c-static (set PKG_CONFIG_PATH to an
// installed prefix's lib/pkgconfig).
//
// Every function may be called from any number of goroutines at once, and
// each gives the calling thread's floating-point state (the SSE MXCSR, the
// x87 control word and flags) back as it found it.
package angles

/*
#cgo pkg-config: angles-c-static
// The archive needs the C++ runtime and libm (pkg-config --static names
// them; cgo asks without it). cgo puts these before the archive, so the
// linker must keep them even where it drops libraries not yet needed.
#cgo LDFLAGS: -Wl,--no-as-needed -lstdc++ -lm
#include <angles/angles.h>
*/
import "C"

import (
	"fmt"
	"sync"
	"unsafe"
)

// Version is the version of the C library this package is built on,
// "major.minor.patch": ANGLES_VERSION of its header.
const Version string = C.ANGLES_VERSION

// LibraryVersion is angles_version() of the C library linked in (the same as
// Version when the header and the archive are one build's).
func LibraryVersion() string { return C.GoString(C.angles_version()) }

// Angles are uX (the pitch) and uY (the heading) of a move, in whole degrees.
type Angles struct {
	UX, UY int32
}

// Status is a status of the C library, and the error values of this package:
// compare with errors.Is(err, angles.ErrOutOfRange).
type Status int

// The statuses of <angles/angles.h>.
const (
	ErrNullArgument   Status = C.ANGLES_NULL_ARGUMENT
	ErrTooLong        Status = C.ANGLES_TOO_LONG     // a coordinate text of 256 bytes or more
	ErrNoDigits       Status = C.ANGLES_NO_DIGITS    // empty, blanks only, or a sign or prefix alone
	ErrBadDigit       Status = C.ANGLES_BAD_DIGIT    // a byte that is not a digit of the base
	ErrOutOfRange     Status = C.ANGLES_OUT_OF_RANGE // beyond the 32-bit limit of its base and sign
	ErrBufferTooSmall Status = C.ANGLES_BUFFER_TOO_SMALL
	ErrNumericFailure Status = C.ANGLES_NUMERIC_FAILURE // the extended unit raised a failure
)

// Error gives the C library's words for the status.
func (s Status) Error() string { return C.GoString(C.angles_status_text(C.int(s))) }

// ParseError is a refused coordinate text; it unwraps to its Status.
type ParseError struct {
	Text string
	Err  error
}

func (e *ParseError) Error() string {
	text := e.Text
	if len(text) > 40 {
		text = text[:40] + "..."
	}
	return fmt.Sprintf("angles: coordinate %q: %v", text, e.Err)
}

func (e *ParseError) Unwrap() error { return e.Err }

// ManyError is a failure of ComputeMany: the moves before move Done have
// their angles. It unwraps to its Status.
type ManyError struct {
	Done int
	Err  error
}

func (e *ManyError) Error() string {
	return fmt.Sprintf("angles: move %d: %v", e.Done, e.Err)
}

func (e *ManyError) Unwrap() error { return e.Err }

func point(p *[3]int32) *C.int32_t { return (*C.int32_t)(unsafe.Pointer(&p[0])) }

// TryComputeAngles gives uX and uY of the move from start to end (x, y, z
// each), or the C library's failure.
func TryComputeAngles(start, end [3]int32) (Angles, error) {
	var ux, uy C.int32_t
	if status := C.angles_compute(point(&start), point(&end), &ux, &uy); status != C.ANGLES_OK {
		return Angles{}, Status(status)
	}
	return Angles{UX: int32(ux), UY: int32(uy)}, nil
}

// ComputeAngles gives uX and uY of the move from start to end (x, y, z each).
// Every six 32-bit coordinates have their angles; only a C library that
// breaks that promise makes it panic (TryComputeAngles reports it).
func ComputeAngles(start, end [3]int32) Angles {
	a, err := TryComputeAngles(start, end)
	if err != nil {
		panic("angles_compute: " + err.Error())
	}
	return a
}

// ComputeMany gives the angles of many moves, {x1, y1, z1, x2, y2, z2} each,
// on the C library's bulk engine. On a failure it gives the angles of the
// moves before the failing one, and a *ManyError.
func ComputeMany(moves [][6]int32) ([]Angles, error) {
	out := make([]Angles, len(moves))
	done, err := computeInto(moves, out)
	return out[:done], err
}

// computeInto writes the angles of moves into out (as long), and says how
// many it wrote.
func computeInto(moves [][6]int32, out []Angles) (int, error) {
	if len(moves) == 0 {
		return 0, nil
	}
	// Both slices are Go memory without Go pointers, which C may read and
	// write for the length of the call: [6]int32 rows lie end to end, and
	// an Angles is two int32s, the layout angles_out has.
	var done C.size_t
	status := C.angles_compute_many((*C.int32_t)(unsafe.Pointer(&moves[0][0])), C.size_t(len(moves)),
		(*C.int32_t)(unsafe.Pointer(&out[0])), &done)
	if status != C.ANGLES_OK {
		return int(done), &ManyError{Done: int(done), Err: Status(status)}
	}
	return int(done), nil
}

// ComputeManyThreads is ComputeMany with the moves shared among the given
// number of goroutines (1 or less: the calling one alone; never more than
// moves), each taking one run of consecutive moves on its own thread. The
// angles are the same for any number. On a failure the error is the first
// failing move's.
func ComputeManyThreads(moves [][6]int32, threads int) ([]Angles, error) {
	if threads > len(moves) {
		threads = len(moves)
	}
	if threads <= 1 {
		return ComputeMany(moves)
	}
	out := make([]Angles, len(moves))
	run := (len(moves) + threads - 1) / threads
	type result struct {
		start, done int
		err         error
	}
	results := make([]result, (len(moves)+run-1)/run)
	var wg sync.WaitGroup
	for i := range results {
		start := i * run
		stop := start + run
		if stop > len(moves) {
			stop = len(moves)
		}
		wg.Add(1)
		go func(i, start, stop int) {
			defer wg.Done()
			done, err := computeInto(moves[start:stop], out[start:stop])
			results[i] = result{start, done, err}
		}(i, start, stop)
	}
	wg.Wait()
	for _, r := range results {
		if r.err != nil {
			failure := r.err.(*ManyError)
			return out[:r.start+r.done], &ManyError{Done: r.start + r.done, Err: failure.Err}
		}
	}
	return out, nil
}

// ParseCoordinate gives the value of one coordinate, read as an argument of
// the angles program reads it (decimal, $, 0x or x hexadecimal, & octal, %
// binary, a sign, leading blanks), or a *ParseError. The text is its bytes,
// UTF-8 or not.
func ParseCoordinate(s string) (int32, error) {
	// The bytes are copied once, to Go memory that C may read; an empty text
	// still passes a valid pointer.
	text := make([]byte, len(s)+1)
	copy(text, s)
	var value C.int32_t
	status := C.angles_parse_coordinate((*C.char)(unsafe.Pointer(&text[0])), C.size_t(len(s)), &value)
	if status != C.ANGLES_OK {
		return 0, &ParseError{Text: s, Err: Status(status)}
	}
	return int32(value), nil
}

type lineFunction func(start, end *C.int32_t, buffer *C.char, size C.size_t, length *C.size_t) C.int

// textOf gives the text of one of the C library's line functions: in a
// buffer of the room the header promises first, and of the length the
// function asks for when that is not enough.
func textOf(function lineFunction, start, end [3]int32, room int) (string, error) {
	size := room
	for {
		buffer := make([]byte, size)
		var length C.size_t
		status := function(point(&start), point(&end), (*C.char)(unsafe.Pointer(&buffer[0])), C.size_t(size), &length)
		switch {
		case status == C.ANGLES_OK:
			return string(buffer[:length]), nil
		case status == C.ANGLES_BUFFER_TOO_SMALL && int(length) >= size:
			size = int(length) + 1
		default:
			return "", Status(status)
		}
	}
}

func resultLine(start, end *C.int32_t, buffer *C.char, size C.size_t, length *C.size_t) C.int {
	return C.angles_result_line(start, end, buffer, size, length)
}

func explain(start, end *C.int32_t, buffer *C.char, size C.size_t, length *C.size_t) C.int {
	return C.angles_explain(start, end, buffer, size, length)
}

// ResultLine gives the line the program prints for the move, CR LF included.
// It panics only as ComputeAngles does.
func ResultLine(start, end [3]int32) string {
	line, err := textOf(resultLine, start, end, C.ANGLES_RESULT_LINE_SIZE)
	if err != nil {
		panic("angles_result_line: " + err.Error())
	}
	return line
}

// Explain gives every value on the way to the move's angles, as the JSON
// object (one line, LF ended) that angles-batch --explain writes.
func Explain(start, end [3]int32) (string, error) {
	return textOf(explain, start, end, C.ANGLES_EXPLAIN_SIZE)
}
