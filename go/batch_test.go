package angles_test

import (
	"bytes"
	"fmt"
	"strconv"
	"testing"

	"angles"
	"angles/internal/testkit"
)

// 10^5 random moves (in the domain, at the 32-bit limits, and mixed)
// against the native programs, byte for byte.

func TestResultLinesAreThoseOfAnglesBatch(t *testing.T) {
	moves := testkit.RandomMoves(1)
	var ours bytes.Buffer
	for _, m := range moves {
		ours.WriteString(angles.ResultLine(testkit.Points(m)))
	}
	theirs := testkit.Run(t, testkit.Program(t, "ANGLES_BATCH"), nil, testkit.BatchInput(moves))
	if !bytes.Equal(ours.Bytes(), theirs) {
		t.Fatal(testkit.FirstDifference(ours.Bytes(), theirs))
	}
}

func TestComputeManyGivesTheAnglesOfAnglesBatchCSV(t *testing.T) {
	moves := testkit.RandomMoves(2)
	all, err := angles.ComputeMany(moves)
	if err != nil {
		t.Fatal(err)
	}
	ours := bytes.NewBufferString("x1,y1,z1,x2,y2,z2,uX,uY\n")
	for i, m := range moves {
		fmt.Fprintf(ours, "%d,%d,%d,%d,%d,%d,%d,%d\n", m[0], m[1], m[2], m[3], m[4], m[5], all[i].UX, all[i].UY)
	}
	theirs := testkit.Run(t, testkit.Program(t, "ANGLES_BATCH"), []string{"--csv"}, testkit.BatchInput(moves))
	if !bytes.Equal(ours.Bytes(), theirs) {
		t.Fatal(testkit.FirstDifference(ours.Bytes(), theirs))
	}
}

func TestComputeManyThreadsGivesWhatOneCallGives(t *testing.T) {
	moves := testkit.RandomMoves(3)
	one, err := angles.ComputeMany(moves)
	if err != nil {
		t.Fatal(err)
	}
	for _, threads := range []int{-1, 0, 1, 7, 16, 300} {
		got, err := angles.ComputeManyThreads(moves, threads)
		if err != nil || !equal(got, one) {
			t.Errorf("%d threads: %v", threads, err)
		}
	}
	if got, err := angles.ComputeManyThreads(nil, 16); err != nil || len(got) != 0 {
		t.Errorf("no moves: %v, %v", got, err)
	}
}

func TestExplanationsAreThoseOfAnglesBatchExplain(t *testing.T) {
	var moves [][6]int32
	for i, m := range testkit.RandomMoves(4) {
		if i%50 == 0 {
			moves = append(moves, m)
		}
	}
	var ours bytes.Buffer
	for _, m := range moves {
		text, err := angles.Explain(testkit.Points(m))
		if err != nil {
			t.Fatalf("%v: %v", m, err)
		}
		ours.WriteString(text)
	}
	theirs := testkit.Run(t, testkit.Program(t, "ANGLES_BATCH"), []string{"--explain"}, testkit.BatchInput(moves))
	if !bytes.Equal(ours.Bytes(), theirs) {
		t.Fatal(testkit.FirstDifference(ours.Bytes(), theirs))
	}
}

func TestResultLinesAreThoseOfTheProgramItself(t *testing.T) {
	program := testkit.Program(t, "ANGLES_PROGRAM")
	for i, m := range testkit.RandomMoves(5) {
		if i%2000 != 0 {
			continue
		}
		args := make([]string, 6)
		for j, c := range m {
			args[j] = strconv.Itoa(int(c))
		}
		if got, want := angles.ResultLine(testkit.Points(m)), testkit.Run(t, program, args, nil); got != string(want) {
			t.Errorf("%v: %q, the program %q", m, got, want)
		}
	}
}
