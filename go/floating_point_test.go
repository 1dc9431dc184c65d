//go:build amd64

package angles_test

import (
	"math"
	"runtime"
	"runtime/debug"
	"testing"

	"angles"
	"angles/internal/fpenv"
)

// Go shows neither the MXCSR nor the x87 state, so internal/fpenv reads
// them in C, on this goroutine's own thread. Between setting the state and
// reading it back nothing of Go's may touch the SSE unit: no collection
// (its pacing is floating-point) and no allocation sampling.
func lockedForState(t *testing.T) {
	runtime.LockOSThread()
	gc := debug.SetGCPercent(-1)
	rate := runtime.MemProfileRate
	runtime.MemProfileRate = 0
	t.Cleanup(func() {
		fpenv.Reset()
		runtime.MemProfileRate = rate
		debug.SetGCPercent(gc)
		runtime.UnlockOSThread()
	})
}

// The states a caller may hold (every exception masked): MXCSR toward zero
// with flush-to-zero, denormals-are-zero and the underflow and inexact flags
// raised, the x87 at 24-bit precision rounding up; the defaults; MXCSR
// upward with every flag raised, the x87 at 53-bit precision toward zero.
var callerStates = []struct {
	mxcsr uint32
	x87   uint16
}{{0xfff0, 0x087f}, {0x1f80, 0x037f}, {0x5fbf, 0x0e7f}}

func TestEveryFunctionGivesTheCallersStateBack(t *testing.T) {
	lockedForState(t)
	moves := [][6]int32{{0, 0, 0, 3, 4, 0}, {0, 0, 0, 200, 0, 0}, {math.MinInt32, 0, math.MaxInt32, 5, -7, 11}, {1, 2, 3, 1, 2, 3}}
	calls := []struct {
		name string
		call func()
	}{
		{"ComputeAngles", func() { angles.ComputeAngles([3]int32{0, 0, 0}, [3]int32{200, 0, 0}) }},
		{"ComputeAngles (small)", func() { angles.ComputeAngles([3]int32{0, 0, 0}, [3]int32{1, 1, 1}) }},
		{"ComputeMany", func() { angles.ComputeMany(moves) }},
		{"ResultLine", func() { angles.ResultLine([3]int32{math.MinInt32, 1, 2}, [3]int32{3, math.MaxInt32, 5}) }},
		{"Explain", func() { angles.Explain([3]int32{0, 0, 0}, [3]int32{26, 0, 26}) }},
		{"ParseCoordinate", func() { angles.ParseCoordinate("$7fffffff") }},
	}
	for _, s := range callerStates {
		for _, c := range calls {
			// A call that outlasts the scheduler's patience gives its P away
			// and may come back through the scheduler, on this thread, whose
			// own floating-point work can raise a flag: a state that comes
			// back changed is tried again. What the C library changes, it
			// changes every time.
			var before, after fpenv.State
			for try := 0; try < 5 && (try == 0 || after != before); try++ {
				fpenv.Set(s.mxcsr, s.x87)
				before = fpenv.Read()
				c.call()
				after = fpenv.Read()
				fpenv.Reset()
				if before.MXCSR != s.mxcsr || before.X87Flags&0x04 == 0 {
					t.Fatalf("the state was not set: %+v", before)
				}
			}
			if after != before {
				t.Errorf("%s: %+v came back as %+v", c.name, before, after)
			}
		}
	}
}

func TestTheDigitsDoNotDependOnTheCallersState(t *testing.T) {
	lockedForState(t)
	// Planes of the box, whose explanations hold the double formula's angle
	// too, and moves far outside it.
	var moves [][6]int32
	for i := int32(0); i < 3000; i++ {
		moves = append(moves, [6]int32{0, 0, 0, i % 181, (i * 7) % 181, (i*13)%181 - 90})
	}
	for i := int32(0); i < 200; i++ {
		moves = append(moves, [6]int32{math.MinInt32 + i, 0, 0, math.MaxInt32, i * 1000, -i})
	}
	everything := func() (texts []string, all []angles.Angles) {
		for _, m := range moves {
			start, end := [3]int32{m[0], m[1], m[2]}, [3]int32{m[3], m[4], m[5]}
			explained, _ := angles.Explain(start, end)
			texts = append(texts, angles.ResultLine(start, end), explained)
		}
		all, _ = angles.ComputeMany(moves)
		return texts, all
	}
	plainTexts, plainAll := everything()
	for _, s := range []struct {
		mxcsr uint32
		x87   uint16
	}{{0xffc0, 0x087f}, {0x5f80, 0x0e7f}} {
		fpenv.Set(s.mxcsr, s.x87)
		texts, all := everything()
		fpenv.Reset()
		if !equal(all, plainAll) {
			t.Errorf("ComputeMany under MXCSR %#x", s.mxcsr)
		}
		for i := range texts {
			if texts[i] != plainTexts[i] {
				t.Fatalf("under MXCSR %#x, x87 %#x: %q, not %q", s.mxcsr, s.x87, texts[i], plainTexts[i])
			}
		}
	}
}
