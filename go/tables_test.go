package angles_test

import (
	"errors"
	"strconv"
	"testing"

	"angles"
	"angles/internal/testkit"
)

var reasons = map[string]error{
	"too_long":     angles.ErrTooLong,
	"no_digits":    angles.ErrNoDigits,
	"bad_digit":    angles.ErrBadDigit,
	"out_of_range": angles.ErrOutOfRange,
}

func TestEveryCoordinateTextReadsAsTheTableSays(t *testing.T) {
	rows := testkit.Rows(t, "coordinates.tsv")
	if len(rows) < 100 {
		t.Fatalf("coordinates.tsv has only %d rows", len(rows))
	}
	for _, row := range rows {
		text, err := testkit.Unescape(row[0])
		if err != nil {
			t.Fatal(err)
		}
		value, err := angles.ParseCoordinate(text)
		if want, ok := reasons[row[1]]; ok {
			var parseError *angles.ParseError
			if !errors.Is(err, want) || !errors.As(err, &parseError) || parseError.Text != text {
				t.Errorf("%q: got %d, %v; want %v", row[0], value, err, want)
			}
			continue
		}
		want, convErr := strconv.ParseInt(row[1], 10, 32)
		if convErr != nil {
			t.Fatalf("coordinates.tsv: %q is neither a value nor a reason", row[1])
		}
		if err != nil || value != int32(want) {
			t.Errorf("%q: got %d, %v; want %d", row[0], value, err, want)
		}
	}
}

func TestEveryMoveOfTheTableHasItsAnglesOneByOneAndAllAtOnce(t *testing.T) {
	rows := testkit.Rows(t, "moves.tsv")
	if len(rows) < 10 {
		t.Fatalf("moves.tsv has only %d rows", len(rows))
	}
	var moves [][6]int32
	var want []angles.Angles
	for _, row := range rows {
		var n [8]int32
		for i := range n {
			v, err := strconv.ParseInt(row[i], 10, 32)
			if err != nil {
				t.Fatalf("moves.tsv: %v", err)
			}
			n[i] = int32(v)
		}
		m := [6]int32{n[0], n[1], n[2], n[3], n[4], n[5]}
		a := angles.Angles{UX: n[6], UY: n[7]}
		if got := angles.ComputeAngles(testkit.Points(m)); got != a {
			t.Errorf("%v (%s): got %+v, want %+v", m, row[len(row)-1], got, a)
		}
		moves = append(moves, m)
		want = append(want, a)
	}
	for _, threads := range []int{1, 2, 3, 16} {
		got, err := angles.ComputeManyThreads(moves, threads)
		if err != nil || !equal(got, want) {
			t.Errorf("%d threads: %v, %v", threads, got, err)
		}
	}
}

func equal(a, b []angles.Angles) bool {
	if len(a) != len(b) {
		return false
	}
	for i := range a {
		if a[i] != b[i] {
			return false
		}
	}
	return true
}
