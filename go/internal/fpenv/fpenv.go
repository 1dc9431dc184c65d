//go:build amd64

// Package fpenv reads and sets the calling thread's floating-point state
// (the SSE MXCSR, the x87 control and status words), which Go itself does
// not show, for the tests that check what the package's calls give back.
// Callers lock their goroutine to its thread first.
package fpenv

/*
#include <stdint.h>

static uint32_t get_mxcsr(void) { uint32_t v; __asm__ __volatile__("stmxcsr %0" : "=m"(v)); return v; }
static void set_mxcsr(uint32_t v) { __asm__ __volatile__("ldmxcsr %0" : : "m"(v)); }
static uint16_t get_x87_control(void) { uint16_t v; __asm__ __volatile__("fnstcw %0" : "=m"(v)); return v; }
static void set_x87_control(uint16_t v) { __asm__ __volatile__("fldcw %0" : : "m"(v)); }
static uint16_t get_x87_flags(void) { uint16_t v; __asm__ __volatile__("fnstsw %0" : "=m"(v)); return v & 0x3f; }
static void clear_x87_flags(void) { __asm__ __volatile__("fnclex"); }
// 1/0 on the x87 (masked here): raises its zero-divide flag.
static void raise_x87_zero_divide(void) {
  __asm__ __volatile__("fld1\n\tfldz\n\tfdivrp\n\tfstp %%st(0)" : : : "st", "st(1)");
}
*/
import "C"

// State is what a call must give back.
type State struct {
	MXCSR      uint32
	X87Control uint16
	X87Flags   uint16
}

// Read gives the thread's state.
func Read() State {
	return State{uint32(C.get_mxcsr()), uint16(C.get_x87_control()), uint16(C.get_x87_flags())}
}

// Set loads the MXCSR and the x87 control word, with the x87 zero-divide flag
// raised (every value given must mask every exception).
func Set(mxcsr uint32, x87Control uint16) {
	C.set_x87_control(C.uint16_t(x87Control))
	C.clear_x87_flags()
	C.raise_x87_zero_divide()
	C.set_mxcsr(C.uint32_t(mxcsr))
}

// Reset gives the thread Go's own state back: the defaults, no flags.
func Reset() {
	C.set_mxcsr(0x1f80)
	C.clear_x87_flags()
	C.set_x87_control(0x037f)
}
