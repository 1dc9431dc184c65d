// Six coordinates a line in, the line of angles out, byte for byte.
package main

import (
	"bufio"
	"fmt"
	"os"
	"strings"

	"angles"
)

func main() {
	in := bufio.NewScanner(os.Stdin)
	out := bufio.NewWriter(os.Stdout)
	defer out.Flush()
	for in.Scan() {
		fields := strings.Fields(in.Text())
		if len(fields) != 6 {
			fmt.Fprintf(os.Stderr, "%q: not six coordinates\n", in.Text())
			continue
		}
		var c [6]int32
		var err error
		for i, field := range fields {
			if c[i], err = angles.ParseCoordinate(field); err != nil {
				break
			}
		}
		if err != nil {
			fmt.Fprintln(os.Stderr, err)
			continue
		}
		out.WriteString(angles.ResultLine([3]int32{c[0], c[1], c[2]}, [3]int32{c[3], c[4], c[5]}))
	}
}
