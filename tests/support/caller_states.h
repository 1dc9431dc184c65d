/* The caller's floating-point environments under which every interface's
 * test calls the library (the C interface's from C, the C++ functions'
 * under their scope): each must give the environment back whole and write
 * the same bytes as under the default one. Plain data, for C99 and C++.
 *
 * x87 control words are 0x0040 | precision << 8 | rounding << 10 | the
 * masks (bits 0..5); the MXCSR holds its flags in bits 0..5,
 * denormals-are-zero in 6, the masks in 7..12, the rounding in 13..14 and
 * flush-to-zero in 15. Each test adds every precision with every rounding
 * of the x87, and every rounding of the MXCSR, to these. */
#ifndef ANGLES_TESTS_CALLER_STATES_H
#define ANGLES_TESTS_CALLER_STATES_H

#include <stdint.h>

struct angles_caller_state {
  const char* name;
  uint16_t x87_control;
  uint16_t x87_flags;
  uint32_t mxcsr;
};

static const struct angles_caller_state angles_caller_states[] = {
    {"the default", 0x037F, 0, 0x1F80},
    {"the x87's precision exception unmasked", 0x035F, 0, 0x1F80},
    {"the SSE unit's precision exception unmasked", 0x037F, 0, 0x0F80},
    {"every exception unmasked on both units", 0x0340, 0, 0x0000},
    {"every flag raised, every exception masked", 0x037F, 0x3F, 0x1FBF},
    {"x87 inexact raised with its exception unmasked", 0x035F, 0x20, 0x1F80},
    {"SSE inexact raised with its exception unmasked", 0x037F, 0, 0x0FA0},
    {"every flag raised, every exception unmasked", 0x0340, 0x3F, 0x003F},
    {"the library's own x87 word", 0x1372, 0, 0x1F80},
    {"x87 toward zero in 24 bits; SSE toward zero, flush to zero", 0x0C7F, 0, 0xFF80},
    {"x87 toward zero in 24 bits, inexact and zero divide raised; SSE toward zero, "
     "flush to zero, inexact raised",
     0x0C7F, 0x24, 0xFFA0},
    {"x87 up in 53 bits, overflow unmasked, inexact raised; SSE down, invalid unmasked", 0x0A77,
     0x20, 0x3F00},
};

#define ANGLES_CALLER_STATE_COUNT (sizeof angles_caller_states / sizeof angles_caller_states[0])

#endif /* ANGLES_TESTS_CALLER_STATES_H */
