//! Each function gives the calling thread's floating-point state back: the
//! SSE MXCSR (rounding, masks, sticky flags) and the x87 control word, set
//! here to values far from the defaults before each call.
#![cfg(target_arch = "x86_64")]
#![allow(deprecated)] // _mm_getcsr and _mm_setcsr, still the way to read MXCSR

use std::arch::asm;
use std::arch::x86_64::{_mm_getcsr, _mm_setcsr};

fn x87_control_word() -> u16 {
    let mut word: u16 = 0;
    // SAFETY: fnstcw stores two bytes at the given address.
    unsafe { asm!("fnstcw [{}]", in(reg) &mut word, options(nostack)) };
    word
}

fn set_x87_control_word(word: u16) {
    // SAFETY: fldcw loads two bytes from the given address; Rust code on
    // x86-64 does no x87 arithmetic that the word could change.
    unsafe { asm!("fldcw [{}]", in(reg) &word, options(nostack)) };
}

/// Raises the x87 zero-divide flag (masked) with a division of 1 by 0, and
/// gives the status word's exception flags.
fn raise_x87_zero_divide() -> u16 {
    let mut status: u16 = 0;
    // SAFETY: the division pushes two values and pops both; the flag it
    // raises is masked in every control word used here.
    unsafe {
        asm!("fld1", "fldz", "fdivp st(1), st", "fstp st(0)", "fnstsw [{}]", in(reg) &mut status,
             out("st(0)") _, out("st(1)") _, options(nostack))
    };
    status & 0x3f
}

fn x87_flags() -> u16 {
    let mut status: u16 = 0;
    // SAFETY: fnstsw stores two bytes at the given address.
    unsafe { asm!("fnstsw [{}]", in(reg) &mut status, options(nostack)) };
    status & 0x3f
}

fn clear_x87_flags() {
    // SAFETY: fnclex clears the x87 exception flags, nothing else.
    unsafe { asm!("fnclex", options(nostack)) };
}

/// The thread's floating-point state that a call must give back.
#[derive(Clone, Copy, Debug, PartialEq)]
struct State {
    mxcsr: u32,
    x87_control: u16,
    x87_flags: u16,
}

/// Runs `call` under the given MXCSR and x87 control word (with the x87
/// zero-divide flag raised), and gives the state the call left; the
/// thread's own state is restored after.
fn state_around(mxcsr: u32, x87: u16, call: &dyn Fn()) -> (State, State) {
    // SAFETY: reading and writing this thread's MXCSR; every value used here
    // keeps every exception masked and sets no reserved bit.
    let (saved_mxcsr, saved_x87) = (unsafe { _mm_getcsr() }, x87_control_word());
    set_x87_control_word(x87);
    let x87_flags_before = raise_x87_zero_divide();
    unsafe { _mm_setcsr(mxcsr) };
    let before = State {
        mxcsr: unsafe { _mm_getcsr() },
        x87_control: x87_control_word(),
        x87_flags: x87_flags_before,
    };
    call();
    let after = State {
        mxcsr: unsafe { _mm_getcsr() },
        x87_control: x87_control_word(),
        x87_flags: x87_flags(),
    };
    unsafe { _mm_setcsr(saved_mxcsr) };
    clear_x87_flags();
    set_x87_control_word(saved_x87);
    (before, after)
}

#[test]
fn every_function_gives_the_callers_state_back() {
    // MXCSR (all exceptions masked): toward zero with flush-to-zero,
    // denormals-are-zero and the underflow and inexact flags raised; the
    // default; upward with every flag raised. x87: 24-bit precision
    // rounding up; the default; 53-bit precision toward zero.
    let states: [(u32, u16); 3] = [(0xfff0, 0x087f), (0x1f80, 0x037f), (0x5fbf, 0x0e7f)];
    let moves: Vec<[i32; 6]> = vec![
        [0, 0, 0, 3, 4, 0],
        [0, 0, 0, 200, 0, 0],
        [i32::MIN, 0, i32::MAX, 5, -7, 11],
        [1, 2, 3, 1, 2, 3],
    ];
    let calls: Vec<(&str, Box<dyn Fn()>)> = vec![
        (
            "compute_angles",
            Box::new(|| {
                let _ = angles::compute_angles([0, 0, 0], [200, 0, 0]);
            }),
        ),
        (
            "compute_angles (small)",
            Box::new(|| {
                let _ = angles::compute_angles([0, 0, 0], [1, 1, 1]);
            }),
        ),
        (
            "compute_many",
            Box::new(|| {
                let _ = angles::compute_many(&moves);
            }),
        ),
        (
            "result_line",
            Box::new(|| {
                let _ = angles::result_line([i32::MIN, 1, 2], [3, i32::MAX, 5]);
            }),
        ),
        (
            "explain",
            Box::new(|| {
                let _ = angles::explain([0, 0, 0], [26, 0, 26]);
            }),
        ),
        (
            "parse_coordinate",
            Box::new(|| {
                let _ = angles::parse_coordinate("$7fffffff");
            }),
        ),
    ];
    for &(mxcsr, x87) in &states {
        for (name, call) in &calls {
            let (before, after) = state_around(mxcsr, x87, call.as_ref());
            assert_eq!(before.mxcsr, mxcsr, "this CPU keeps another MXCSR");
            assert_eq!(before.x87_flags & 0x04, 0x04, "the division raised no zero-divide flag");
            assert_eq!(after, before, "{}", name);
        }
    }
}

#[test]
fn the_digits_do_not_depend_on_the_callers_state() {
    // Planes of the box, whose explanations hold the double formula's angle
    // too, and moves far outside it.
    let moves: Vec<[i32; 6]> = (0..3000)
        .map(|i| [0, 0, 0, i % 181, (i * 7) % 181, (i * 13) % 181 - 90])
        .chain((0..200).map(|i| [i32::MIN + i, 0, 0, i32::MAX, i * 1000, -i]))
        .collect();
    let everything = || -> (Vec<angles::Angles>, Vec<String>) {
        let lines = moves
            .iter()
            .flat_map(|m| {
                let (start, end) = ([m[0], m[1], m[2]], [m[3], m[4], m[5]]);
                [angles::result_line(start, end), angles::explain(start, end)]
            })
            .collect();
        (angles::compute_many(&moves).unwrap(), lines)
    };
    let plain = everything();
    // Toward zero with flush-to-zero in SSE, upward; the x87 at 24-bit
    // precision rounding up, then 53-bit toward zero.
    for &(mxcsr, x87) in &[(0xffc0u32, 0x087fu16), (0x5f80, 0x0e7f)] {
        let odd = std::cell::RefCell::new(None);
        state_around(mxcsr, x87, &|| *odd.borrow_mut() = Some(everything()));
        let odd = odd.into_inner().unwrap();
        assert!(odd.0 == plain.0, "compute_many under MXCSR {:#06x}", mxcsr);
        for (a, b) in odd.1.iter().zip(&plain.1) {
            assert_eq!(a, b, "under MXCSR {:#06x}, x87 {:#06x}", mxcsr, x87);
        }
    }
}
