package angles_test

import (
	"errors"
	"fmt"

	"angles"
)

func ExampleComputeAngles() {
	a := angles.ComputeAngles([3]int32{0, 0, 0}, [3]int32{3, 4, 0})
	fmt.Println(a.UX, a.UY)
	fmt.Printf("%q\n", angles.ResultLine([3]int32{0, 0, 0}, [3]int32{3, 4, 0}))
	// Output:
	// 45 90
	// "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n"
}

func ExampleComputeMany() {
	x, err := angles.ParseCoordinate("$FF")
	if err != nil {
		panic(err)
	}
	_, err = angles.ParseCoordinate("2147483648")
	fmt.Println(x, errors.Is(err, angles.ErrOutOfRange), err)
	all, err := angles.ComputeMany([][6]int32{{0, 0, 0, x, 0, 0}, {1, 2, 3, 1, 2, 3}, {0, 0, 0, -1, -1, 52}})
	fmt.Println(all, err)
	// Output:
	// 255 true angles: coordinate "2147483648": out of range
	// [{0 90} {0 0} {180 360}] <nil>
}

func ExampleExplain() {
	explained, err := angles.Explain([3]int32{0, 0, 0}, [3]int32{3, 4, 0})
	fmt.Println(err, explained[:41])
	// Output:
	// <nil> {"kind":"move","start":[0,0,0],"end":[3,4
}
