package angles_test

import (
	"errors"
	"fmt"
	"math"
	"strings"
	"testing"

	"angles"
)

func TestEachReasonIsItsValueWithTheCLibrarysWords(t *testing.T) {
	// The words are angles_status_text's; a mix-up of the statuses shows as
	// a text under the wrong value.
	cases := []struct {
		text  string
		err   error
		words string
	}{
		{strings.Repeat("1", 256), angles.ErrTooLong, "too long (256 bytes or more)"},
		{" \t", angles.ErrNoDigits, "no digits"},
		{"12a", angles.ErrBadDigit, "not a digit of its base"},
		{"2147483648", angles.ErrOutOfRange, "out of range"},
	}
	for _, c := range cases {
		_, err := angles.ParseCoordinate(c.text)
		if !errors.Is(err, c.err) {
			t.Errorf("%.20q: %v, want %v", c.text, err, c.err)
		}
		for _, other := range cases {
			if other.err != c.err && errors.Is(err, other.err) {
				t.Errorf("%.20q: %v is also %v", c.text, err, other.err)
			}
		}
		if c.err.Error() != c.words {
			t.Errorf("%d: %q, want %q", c.err, c.err.Error(), c.words)
		}
		if want := fmt.Sprintf("angles: coordinate %q: %s", c.text, c.words); len(c.text) < 40 && err.Error() != want {
			t.Errorf("%q, want %q", err.Error(), want)
		}
	}
}

func TestStatusesAreTheHeadersNumbers(t *testing.T) {
	got := []angles.Status{angles.ErrNullArgument, angles.ErrTooLong, angles.ErrNoDigits, angles.ErrBadDigit,
		angles.ErrOutOfRange, angles.ErrBufferTooSmall, angles.ErrNumericFailure}
	for i, s := range got {
		if int(s) != i+1 {
			t.Errorf("status %d is %d", i+1, s)
		}
	}
	failure := error(&angles.ManyError{Done: 3, Err: angles.ErrNumericFailure})
	if !errors.Is(failure, angles.ErrNumericFailure) || failure.Error() != "angles: move 3: numeric failure in the extended unit" {
		t.Errorf("%v", failure)
	}
	if angles.Status(99).Error() != "unknown status" {
		t.Errorf("%q", angles.Status(99).Error())
	}
}

func TestEmptyInputsAreAnswers(t *testing.T) {
	if all, err := angles.ComputeMany(nil); err != nil || len(all) != 0 {
		t.Errorf("nil: %v, %v", all, err)
	}
	if all, err := angles.ComputeMany([][6]int32{}); err != nil || len(all) != 0 {
		t.Errorf("empty: %v, %v", all, err)
	}
	if _, err := angles.ParseCoordinate(""); !errors.Is(err, angles.ErrNoDigits) {
		t.Errorf("empty text: %v", err)
	}
}

func TestNo32BitMoveFails(t *testing.T) {
	edges := []int32{math.MinInt32, -1, 0, 1, math.MaxInt32}
	var moves [][6]int32
	for code := 0; code < 15625; code++ {
		var m [6]int32
		rest := code
		for i := range m {
			m[i] = edges[rest%5]
			rest /= 5
		}
		moves = append(moves, m)
	}
	all, err := angles.ComputeMany(moves)
	if err != nil {
		t.Fatal(err)
	}
	for i, m := range moves {
		start, end := [3]int32{m[0], m[1], m[2]}, [3]int32{m[3], m[4], m[5]}
		if a, err := angles.TryComputeAngles(start, end); err != nil || a != all[i] {
			t.Errorf("%v: %v, %v; compute_many %v", m, a, err, all[i])
		}
		if _, err := angles.Explain(start, end); err != nil {
			t.Errorf("%v: %v", m, err)
		}
	}
}
