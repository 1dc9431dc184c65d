// Package testkit holds what the tests share: the repository's tables
// (tests/data), random moves from a fixed seed, and the native programs,
// which the test script names (ANGLES_BATCH, ANGLES_PROGRAM).
package testkit

import (
	"bytes"
	"fmt"
	"math"
	"os"
	"os/exec"
	"path/filepath"
	"runtime"
	"strconv"
	"strings"
	"testing"
)

// DataFile gives a file of the tables' directory: ANGLES_TEST_DATA, or the
// repository's tests/data beside this module.
func DataFile(t testing.TB, name string) string {
	t.Helper()
	dir := os.Getenv("ANGLES_TEST_DATA")
	if dir == "" {
		_, here, _, _ := runtime.Caller(0)
		dir = filepath.Join(filepath.Dir(here), "..", "..", "..", "tests", "data")
	}
	text, err := os.ReadFile(filepath.Join(dir, name))
	if err != nil {
		t.Fatalf("%v (ANGLES_TEST_DATA names the tables' directory)", err)
	}
	return string(text)
}

// Rows gives a table's rows: tab-separated fields; # comments and empty
// lines skipped.
func Rows(t testing.TB, name string) [][]string {
	var rows [][]string
	for _, line := range strings.Split(DataFile(t, name), "\n") {
		if line == "" || strings.HasPrefix(line, "#") {
			continue
		}
		rows = append(rows, strings.Split(line, "\t"))
	}
	return rows
}

// Unescape gives the bytes of a TEXT field of coordinates.tsv: \\, \xHH,
// groups \( \), and \{N} making the byte, escape or group before it N copies.
func Unescape(text string) (string, error) {
	groups := [][]string{{}}
	top := func() *[]string { return &groups[len(groups)-1] }
	for i := 0; i < len(text); {
		if text[i] != '\\' {
			*top() = append(*top(), text[i:i+1])
			i++
			continue
		}
		if i+1 >= len(text) {
			return "", fmt.Errorf("%q: a lone backslash", text)
		}
		switch text[i+1] {
		case '\\':
			*top() = append(*top(), "\\")
			i += 2
		case 'x':
			if i+4 > len(text) {
				return "", fmt.Errorf("%q: a short \\x", text)
			}
			b, err := strconv.ParseUint(text[i+2:i+4], 16, 8)
			if err != nil {
				return "", fmt.Errorf("%q: %v", text, err)
			}
			*top() = append(*top(), string([]byte{byte(b)}))
			i += 4
		case '(':
			groups = append(groups, []string{})
			i += 2
		case ')':
			if len(groups) < 2 {
				return "", fmt.Errorf("%q: \\) without \\(", text)
			}
			group := strings.Join(*top(), "")
			groups = groups[:len(groups)-1]
			*top() = append(*top(), group)
			i += 2
		case '{':
			close := strings.IndexByte(text[i:], '}')
			if close < 0 {
				return "", fmt.Errorf("%q: \\{ without }", text)
			}
			n, err := strconv.Atoi(text[i+2 : i+close])
			pieces := *top()
			if err != nil || len(pieces) == 0 {
				return "", fmt.Errorf("%q: a bad \\{N}", text)
			}
			pieces[len(pieces)-1] = strings.Repeat(pieces[len(pieces)-1], n)
			i += close + 1
		default:
			return "", fmt.Errorf("%q: unknown escape \\%c", text, text[i+1])
		}
	}
	if len(groups) != 1 {
		return "", fmt.Errorf("%q: an unclosed group", text)
	}
	return strings.Join(groups[0], ""), nil
}

// Random is xorshift64*: the same moves on every run and machine.
type Random struct{ state uint64 }

func NewRandom(seed uint64) *Random { return &Random{seed | 1} }

func (r *Random) Uint64() uint64 {
	r.state ^= r.state >> 12
	r.state ^= r.state << 25
	r.state ^= r.state >> 27
	return r.state * 0x2545f4914f6cdd1d
}

// Range is uniform in lo..hi.
func (r *Random) Range(lo, hi int64) int64 { return lo + int64(r.Uint64()%uint64(hi-lo+1)) }

// DomainMove is a move of the domain: every coordinate in
// -8388608..8388607, and dx² + dz² and dy² + dz² at most 32767.
func (r *Random) DomainMove() [6]int32 {
	dz := r.Range(-181, 181)
	reach := int64(math.Sqrt(float64(32767 - dz*dz)))
	dx, dy := r.Range(-reach, reach), r.Range(-reach, reach)
	const limit = 8388607 - 181
	x, y, z := r.Range(-limit, limit), r.Range(-limit, limit), r.Range(-limit, limit)
	return [6]int32{int32(x), int32(y), int32(z), int32(x + dx), int32(y + dy), int32(z + dz)}
}

var edges = []int32{math.MinInt32, math.MinInt32 + 1, -8388609, -1, 0, 1, 8388608, math.MaxInt32 - 1, math.MaxInt32}

// ExtremeMove has six coordinates drawn from the 32-bit limits and their
// neighbours.
func (r *Random) ExtremeMove() (m [6]int32) {
	for i := range m {
		m[i] = edges[r.Range(0, int64(len(edges))-1)]
	}
	return m
}

// MixedMove has each coordinate of another kind: any 32-bit value, a small
// one, a middling one, or a limit.
func (r *Random) MixedMove() (m [6]int32) {
	for i := range m {
		switch r.Range(0, 3) {
		case 0:
			m[i] = int32(r.Uint64())
		case 1:
			m[i] = int32(r.Range(-200, 200))
		case 2:
			m[i] = int32(r.Range(-40000, 40000))
		default:
			m[i] = edges[r.Range(0, int64(len(edges))-1)]
		}
	}
	return m
}

// RandomMoves gives 10^5 moves, a third of each kind, interleaved.
func RandomMoves(seed uint64) [][6]int32 {
	r := NewRandom(seed)
	moves := make([][6]int32, 100000)
	for i := range moves {
		switch i % 3 {
		case 0:
			moves[i] = r.DomainMove()
		case 1:
			moves[i] = r.ExtremeMove()
		default:
			moves[i] = r.MixedMove()
		}
	}
	return moves
}

// Points splits a move.
func Points(m [6]int32) (start, end [3]int32) {
	return [3]int32{m[0], m[1], m[2]}, [3]int32{m[3], m[4], m[5]}
}

// BatchInput gives the lines of an input of angles-batch, six decimal fields each.
func BatchInput(moves [][6]int32) []byte {
	var b bytes.Buffer
	for _, m := range moves {
		fmt.Fprintf(&b, "%d %d %d %d %d %d\n", m[0], m[1], m[2], m[3], m[4], m[5])
	}
	return b.Bytes()
}

// Program gives the native program an environment variable names.
func Program(t testing.TB, variable string) string {
	t.Helper()
	path := os.Getenv(variable)
	if path == "" {
		t.Fatalf("%s names the native program (scripts/test-go.sh sets it)", variable)
	}
	return path
}

// Run gives what a program writes to standard output for this input, which
// it must take with status 0.
func Run(t testing.TB, program string, args []string, input []byte) []byte {
	t.Helper()
	cmd := exec.Command(program, args...)
	cmd.Stdin = bytes.NewReader(input)
	var stderr bytes.Buffer
	cmd.Stderr = &stderr
	out, err := cmd.Output()
	if err != nil {
		t.Fatalf("%s %v: %v: %s", program, args, err, stderr.String())
	}
	return out
}

// FirstDifference shows the line where two outputs first differ.
func FirstDifference(ours, theirs []byte) string {
	at := 0
	for at < len(ours) && at < len(theirs) && ours[at] == theirs[at] {
		at++
	}
	start := bytes.LastIndexByte(ours[:at], '\n') + 1
	show := func(b []byte) string {
		if start >= len(b) {
			return ""
		}
		end := start + 120
		if end > len(b) {
			end = len(b)
		}
		return strconv.Quote(string(b[start:end]))
	}
	return fmt.Sprintf("line %d differs:\n ours:   %s\n theirs: %s", bytes.Count(ours[:at], []byte("\n"))+1, show(ours), show(theirs))
}
