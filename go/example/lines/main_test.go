package main

import (
	"bytes"
	"fmt"
	"math"
	"os"
	"path/filepath"
	"strings"
	"testing"

	"angles/internal/testkit"
)

// The README's program is this one, as it is.
func TestTheReadmeShowsThisProgram(t *testing.T) {
	readme, err := os.ReadFile(filepath.Join("..", "..", "README.md"))
	if err != nil {
		t.Fatal(err)
	}
	program, err := os.ReadFile("main.go")
	if err != nil {
		t.Fatal(err)
	}
	if !bytes.Contains(readme, []byte("```go\n"+string(program)+"```\n")) {
		t.Error("README.md's program is not example/lines/main.go")
	}
}

// written gives a coordinate in a syntax chosen by pick: decimal, $, 0x, x
// hex (two's complement), & octal, % binary, or a negated hex pattern.
func written(value int32, pick uint64) string {
	bits := uint32(value)
	switch pick % 7 {
	case 1:
		return fmt.Sprintf("$%X", bits)
	case 2:
		return fmt.Sprintf("0x%x", bits)
	case 3:
		return fmt.Sprintf("x%08X", bits)
	case 4:
		return fmt.Sprintf("&%o", bits)
	case 5:
		return fmt.Sprintf("%%%b", bits)
	case 6:
		if value != math.MinInt32 {
			return fmt.Sprintf("-$%x", uint32(-value))
		}
	}
	return fmt.Sprint(value)
}

// runMain runs the program with the given standard input, and gives what it
// wrote to standard output.
func runMain(t *testing.T, input string) []byte {
	dir := t.TempDir()
	in, out := filepath.Join(dir, "in"), filepath.Join(dir, "out")
	if err := os.WriteFile(in, []byte(input), 0o644); err != nil {
		t.Fatal(err)
	}
	stdin, err := os.Open(in)
	if err != nil {
		t.Fatal(err)
	}
	defer stdin.Close()
	stdout, err := os.Create(out)
	if err != nil {
		t.Fatal(err)
	}
	defer stdout.Close()
	savedIn, savedOut := os.Stdin, os.Stdout
	os.Stdin, os.Stdout = stdin, stdout
	main()
	os.Stdin, os.Stdout = savedIn, savedOut
	written, err := os.ReadFile(out)
	if err != nil {
		t.Fatal(err)
	}
	return written
}

func TestTheProgramWritesTheBytesOfAnglesBatch(t *testing.T) {
	moves := testkit.RandomMoves(7)
	random := testkit.NewRandom(8)
	var input strings.Builder
	for _, m := range moves {
		fields := make([]string, 6)
		for i, c := range m {
			fields[i] = written(c, random.Uint64())
		}
		separator := " "
		if random.Uint64()%2 == 0 {
			separator = "\t "
		}
		input.WriteString(strings.Join(fields, separator) + "\n")
	}
	ours := runMain(t, input.String())
	theirs := testkit.Run(t, testkit.Program(t, "ANGLES_BATCH"), nil, testkit.BatchInput(moves))
	if !bytes.Equal(ours, theirs) {
		t.Fatal(testkit.FirstDifference(ours, theirs))
	}
}
