// Moves per second of angles.ComputeMany beside the C interface's own
// angles_compute_many on the same moves, in one run (a measurement, not a
// test):  go run ./example/bench [-moves N] [-rounds R]
package main

/*
#cgo pkg-config: angles-c-static
#cgo LDFLAGS: -Wl,--no-as-needed -lstdc++ -lm
#include <angles/angles.h>
*/
import "C"

import (
	"flag"
	"fmt"
	"os"
	"time"
	"unsafe"

	"angles"
	"angles/internal/testkit"
)

func best(rounds int, run func()) time.Duration {
	var min time.Duration
	for i := 0; i < rounds; i++ {
		start := time.Now()
		run()
		if d := time.Since(start); i == 0 || d < min {
			min = d
		}
	}
	return min
}

func main() {
	count := flag.Int("moves", 1000000, "moves per round")
	rounds := flag.Int("rounds", 5, "rounds; the fastest counts")
	threads := flag.Int("threads", 4, "goroutines for ComputeManyThreads")
	flag.Parse()
	random := testkit.NewRandom(1)
	moves := make([][6]int32, *count)
	for i := range moves {
		moves[i] = random.DomainMove()
	}

	var ours []angles.Angles
	oursTime := best(*rounds, func() {
		var err error
		if ours, err = angles.ComputeMany(moves); err != nil {
			panic(err)
		}
	})
	threadsTime := best(*rounds, func() {
		if _, err := angles.ComputeManyThreads(moves, *threads); err != nil {
			panic(err)
		}
	})
	theirs := make([]int32, 2*len(moves))
	cTime := best(*rounds, func() {
		var done C.size_t
		status := C.angles_compute_many((*C.int32_t)(unsafe.Pointer(&moves[0][0])), C.size_t(len(moves)),
			(*C.int32_t)(unsafe.Pointer(&theirs[0])), &done)
		if status != C.ANGLES_OK || int(done) != len(moves) {
			panic("angles_compute_many failed")
		}
	})
	for i, a := range ours {
		if a.UX != theirs[2*i] || a.UY != theirs[2*i+1] {
			fmt.Fprintln(os.Stderr, "the two gave different angles at move", i)
			os.Exit(1)
		}
	}
	rate := func(d time.Duration) float64 { return float64(len(moves)) / d.Seconds() }
	fmt.Printf("moves: %d, best of %d rounds\n", len(moves), *rounds)
	fmt.Printf("angles.ComputeMany          %12.0f moves/s\n", rate(oursTime))
	fmt.Printf("angles.ComputeManyThreads %d %12.0f moves/s\n", *threads, rate(threadsTime))
	fmt.Printf("C angles_compute_many       %12.0f moves/s\n", rate(cTime))
	fmt.Printf("ratio (ComputeMany / C)     %12.3f\n", oursTime.Seconds()/cTime.Seconds())
}
