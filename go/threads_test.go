package angles_test

import (
	"strconv"
	"sync"
	"testing"

	"angles"
	"angles/internal/testkit"
)

func TestSixteenGoroutinesAtOnceGiveWhatOneGives(t *testing.T) {
	moves := testkit.RandomMoves(6)[:16*2000]
	want, err := angles.ComputeMany(moves)
	if err != nil {
		t.Fatal(err)
	}
	lines := make([]string, len(moves))
	for i, m := range moves {
		lines[i] = angles.ResultLine(testkit.Points(m))
	}
	var start, done sync.WaitGroup
	start.Add(1)
	failures := make([]string, 16)
	for g := 0; g < 16; g++ {
		done.Add(1)
		go func(g int) {
			defer done.Done()
			start.Wait()
			base := g * 2000
			chunk := moves[base : base+2000]
			for round := 0; round < 3; round++ {
				got, err := angles.ComputeMany(chunk)
				if err != nil || !equal(got, want[base:base+2000]) {
					failures[g] = "compute_many: " + strconv.Itoa(round)
					return
				}
				for i, m := range chunk {
					if angles.ComputeAngles(testkit.Points(m)) != want[base+i] || angles.ResultLine(testkit.Points(m)) != lines[base+i] {
						failures[g] = "move " + strconv.Itoa(base+i)
						return
					}
				}
				if v, err := angles.ParseCoordinate(strconv.Itoa(int(chunk[0][0]))); err != nil || v != chunk[0][0] {
					failures[g] = "parse"
					return
				}
			}
		}(g)
	}
	start.Done()
	done.Wait()
	for g, f := range failures {
		if f != "" {
			t.Errorf("goroutine %d: %s", g, f)
		}
	}
}
