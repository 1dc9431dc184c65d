//! The declarations of `<angles/angles.h>`, as the header writes them.

pub use std::os::raw::c_char;
use std::os::raw::c_int;

pub const ANGLES_OK: c_int = 0;
pub const ANGLES_TOO_LONG: c_int = 2;
pub const ANGLES_NO_DIGITS: c_int = 3;
pub const ANGLES_BAD_DIGIT: c_int = 4;
pub const ANGLES_OUT_OF_RANGE: c_int = 5;
pub const ANGLES_BUFFER_TOO_SMALL: c_int = 6;
pub const ANGLES_NUMERIC_FAILURE: c_int = 7;

pub const ANGLES_RESULT_LINE_SIZE: usize = 112;
pub const ANGLES_EXPLAIN_SIZE: usize = 2048;

// size_t is usize on every target Rust supports.
extern "C" {
    pub fn angles_compute(start: *const i32, end: *const i32, ux: *mut i32, uy: *mut i32) -> c_int;
    pub fn angles_compute_many(coordinates: *const i32, count: usize, angles_out: *mut i32, done: *mut usize) -> c_int;
    pub fn angles_parse_coordinate(text: *const c_char, length: usize, value: *mut i32) -> c_int;
    pub fn angles_result_line(
        start: *const i32,
        end: *const i32,
        buffer: *mut c_char,
        size: usize,
        length: *mut usize,
    ) -> c_int;
    pub fn angles_explain(
        start: *const i32,
        end: *const i32,
        buffer: *mut c_char,
        size: usize,
        length: *mut usize,
    ) -> c_int;
    pub fn angles_status_text(status: c_int) -> *const c_char;
    pub fn angles_version() -> *const c_char;
}
