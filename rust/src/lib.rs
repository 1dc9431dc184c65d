//! The whole-degree direction angles of moves between points of the
//! three-dimensional integer grid, with exactly the digits of the `angles`
//! program: a thin layer over its C library, `<angles/angles.h>`, linked
//! statically (see the README for where the build finds it).
//!
//! Every function may be called from any number of threads at once, and each
//! gives the calling thread's floating-point state (the SSE MXCSR, the x87
//! control word and flags) back as it found it.
//!
//! ```
//! let a = angles::compute_angles([0, 0, 0], [3, 4, 0]);
//! assert_eq!(a, angles::Angles { ux: 45, uy: 90 });
//! assert_eq!(angles::result_line([0, 0, 0], [3, 4, 0]), "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n");
//! ```

#![forbid(unsafe_op_in_unsafe_fn)]

use std::ffi::CStr;
use std::fmt;

mod ffi;

include!(concat!(env!("OUT_DIR"), "/version.rs"));

/// uX (the pitch) and uY (the heading) of a move, in whole degrees.
#[repr(C)]
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, Default)]
pub struct Angles {
    pub ux: i32,
    pub uy: i32,
}

/// Why a coordinate text was refused.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[non_exhaustive]
pub enum ParseError {
    /// 256 bytes or more.
    TooLong,
    /// Empty, blanks only, or a sign or prefix alone.
    NoDigits,
    /// A byte that is not a digit of the text's base.
    BadDigit,
    /// Beyond the 32-bit limit of its base and sign.
    OutOfRange,
    /// A status this crate does not name, from a newer C library.
    Other(i32),
}

/// Why a call other than a parse failed.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[non_exhaustive]
pub enum Error {
    /// The extended unit raised a failure; the moves before the failing one
    /// (`done` of them) had their angles. The C library gives every six
    /// 32-bit coordinates their angles, so this names a broken library.
    NumericFailure { done: usize },
    /// A coordinate text was refused (for callers that parse and compute
    /// with one `?`).
    Parse(ParseError),
    /// Any other status of the C library.
    Other(i32),
}

impl ParseError {
    fn from_status(status: i32) -> ParseError {
        match status {
            ffi::ANGLES_TOO_LONG => ParseError::TooLong,
            ffi::ANGLES_NO_DIGITS => ParseError::NoDigits,
            ffi::ANGLES_BAD_DIGIT => ParseError::BadDigit,
            ffi::ANGLES_OUT_OF_RANGE => ParseError::OutOfRange,
            other => ParseError::Other(other),
        }
    }

    /// The C library's status for this reason (`ANGLES_TOO_LONG`, ...).
    pub fn status(self) -> i32 {
        match self {
            ParseError::TooLong => ffi::ANGLES_TOO_LONG,
            ParseError::NoDigits => ffi::ANGLES_NO_DIGITS,
            ParseError::BadDigit => ffi::ANGLES_BAD_DIGIT,
            ParseError::OutOfRange => ffi::ANGLES_OUT_OF_RANGE,
            ParseError::Other(status) => status,
        }
    }
}

impl Error {
    fn from_status(status: i32, done: usize) -> Error {
        match status {
            ffi::ANGLES_NUMERIC_FAILURE => Error::NumericFailure { done },
            other => Error::Other(other),
        }
    }

    /// The C library's status for this error.
    pub fn status(self) -> i32 {
        match self {
            Error::NumericFailure { .. } => ffi::ANGLES_NUMERIC_FAILURE,
            Error::Parse(reason) => reason.status(),
            Error::Other(status) => status,
        }
    }
}

/// The C library's words for a status.
fn status_text(status: i32) -> &'static str {
    // SAFETY: angles_status_text returns a static NUL-terminated string for
    // every status, never null.
    let text = unsafe { CStr::from_ptr(ffi::angles_status_text(status)) };
    text.to_str().unwrap_or("unknown status")
}

impl fmt::Display for ParseError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(status_text(self.status()))
    }
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Error::NumericFailure { done } => {
                write!(f, "{} after {} moves", status_text(self.status()), done)
            }
            Error::Parse(reason) => write!(f, "not a coordinate: {}", reason),
            Error::Other(status) => write!(f, "{} (status {})", status_text(*status), status),
        }
    }
}

impl std::error::Error for ParseError {}

impl std::error::Error for Error {
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {
        match self {
            Error::Parse(reason) => Some(reason),
            _ => None,
        }
    }
}

impl From<ParseError> for Error {
    fn from(reason: ParseError) -> Error {
        Error::Parse(reason)
    }
}

/// uX and uY of the move from `start` to `end` (x, y, z each), or the C
/// library's failure.
pub fn try_compute_angles(start: [i32; 3], end: [i32; 3]) -> Result<Angles, Error> {
    let mut angles = Angles::default();
    // SAFETY: both points are three i32s, and both outputs are valid for writes.
    let status = unsafe { ffi::angles_compute(start.as_ptr(), end.as_ptr(), &mut angles.ux, &mut angles.uy) };
    match status {
        ffi::ANGLES_OK => Ok(angles),
        other => Err(Error::from_status(other, 0)),
    }
}

/// uX and uY of the move from `start` to `end` (x, y, z each).
///
/// Every six 32-bit coordinates have their angles; only a C library that
/// breaks that promise makes this panic (`try_compute_angles` reports it).
pub fn compute_angles(start: [i32; 3], end: [i32; 3]) -> Angles {
    try_compute_angles(start, end).unwrap_or_else(|error| panic!("angles_compute: {}", error))
}

/// The angles of many moves, `[x1, y1, z1, x2, y2, z2]` each, on the C
/// library's bulk engine, in order.
pub fn compute_many(moves: &[[i32; 6]]) -> Result<Vec<Angles>, Error> {
    let mut out: Vec<Angles> = Vec::with_capacity(moves.len());
    let mut done: usize = 0;
    // SAFETY: moves is moves.len() * 6 contiguous i32s; out has room for
    // moves.len() Angles, each two i32s (repr(C)), which is what the function
    // writes; done counts the moves it wrote, never more than moves.len().
    let status = unsafe {
        ffi::angles_compute_many(
            moves.as_ptr() as *const i32,
            moves.len(),
            out.as_mut_ptr() as *mut i32,
            &mut done,
        )
    };
    // SAFETY: the first `done` elements have been written (see above).
    unsafe { out.set_len(done.min(moves.len())) };
    match status {
        ffi::ANGLES_OK => Ok(out),
        other => Err(Error::from_status(other, done)),
    }
}

/// `compute_many` with the moves shared among `threads` threads (0 and 1
/// both mean the calling thread alone; never more threads than moves), each
/// taking one run of consecutive moves. The angles are the same for any
/// number of threads. A thread the system cannot start leaves its run to the
/// calling thread. On a failure, the error is the first failing move's and
/// `done` counts the moves before it.
pub fn compute_many_threads(moves: &[[i32; 6]], threads: usize) -> Result<Vec<Angles>, Error> {
    let threads = threads.clamp(1, moves.len().max(1));
    if threads == 1 {
        return compute_many(moves);
    }
    let run = (moves.len() + threads - 1) / threads;
    let results: Vec<Result<Vec<Angles>, Error>> = std::thread::scope(|scope| {
        let started: Vec<_> = moves
            .chunks(run)
            .map(|chunk| {
                (
                    chunk,
                    std::thread::Builder::new().spawn_scoped(scope, move || compute_many(chunk)),
                )
            })
            .collect();
        started
            .into_iter()
            .map(|(chunk, thread)| match thread {
                // compute_many does not panic; a thread that did would be a
                // broken library, and its run is computed again here.
                Ok(handle) => handle.join().unwrap_or_else(|_| compute_many(chunk)),
                Err(_) => compute_many(chunk),
            })
            .collect()
    });
    let mut out = Vec::with_capacity(moves.len());
    for result in results {
        match result {
            Ok(angles) => out.extend(angles),
            Err(Error::NumericFailure { done }) => return Err(Error::NumericFailure { done: out.len() + done }),
            Err(other) => return Err(other),
        }
    }
    Ok(out)
}

/// The value of one coordinate, read as an argument of the `angles` program
/// reads it (decimal, `$`/`0x`/`x` hexadecimal, `&` octal, `%` binary, a
/// sign, leading blanks).
pub fn parse_coordinate(text: &str) -> Result<i32, ParseError> {
    parse_coordinate_bytes(text.as_bytes())
}

/// `parse_coordinate` for any bytes (a command-line argument need not be
/// UTF-8).
pub fn parse_coordinate_bytes(text: &[u8]) -> Result<i32, ParseError> {
    let mut value: i32 = 0;
    // SAFETY: text is text.len() readable bytes (a dangling but non-null
    // pointer when empty, which the function does not read); value is valid
    // for writes.
    let status = unsafe { ffi::angles_parse_coordinate(text.as_ptr() as *const _, text.len(), &mut value) };
    match status {
        ffi::ANGLES_OK => Ok(value),
        other => Err(ParseError::from_status(other)),
    }
}

/// The line the program prints for the move, CR LF included.
///
/// Panics only as `compute_angles` does.
pub fn result_line(start: [i32; 3], end: [i32; 3]) -> String {
    text_of(ffi::angles_result_line, start, end, ffi::ANGLES_RESULT_LINE_SIZE)
        .unwrap_or_else(|error| panic!("angles_result_line: {}", error))
}

/// The explanation of the move, every value on the way to its angles, as
/// the JSON object (one line, LF ended) that `angles-batch --explain` writes.
///
/// Panics only as `compute_angles` does.
pub fn explain(start: [i32; 3], end: [i32; 3]) -> String {
    try_explain(start, end).unwrap_or_else(|error| panic!("angles_explain: {}", error))
}

/// `explain`, with the C library's failure as an error.
pub fn try_explain(start: [i32; 3], end: [i32; 3]) -> Result<String, Error> {
    text_of(ffi::angles_explain, start, end, ffi::ANGLES_EXPLAIN_SIZE)
}

type TextFunction = unsafe extern "C" fn(*const i32, *const i32, *mut ffi::c_char, usize, *mut usize) -> i32;

/// The text of one of the C library's line functions: into a buffer of the
/// size the header promises first, and of the length the function asks for
/// when that is not enough.
fn text_of(function: TextFunction, start: [i32; 3], end: [i32; 3], room: usize) -> Result<String, Error> {
    let mut size = room;
    loop {
        let mut buffer = vec![0u8; size];
        let mut length: usize = 0;
        // SAFETY: both points are three i32s; buffer has `size` writable
        // bytes; length is valid for writes.
        let status = unsafe {
            function(
                start.as_ptr(),
                end.as_ptr(),
                buffer.as_mut_ptr() as *mut ffi::c_char,
                size,
                &mut length,
            )
        };
        match status {
            ffi::ANGLES_OK => {
                buffer.truncate(length.min(size));
                // The lines are ASCII; a byte that is not UTF-8 would be a
                // broken library, and is shown, not trusted.
                return Ok(
                    String::from_utf8(buffer).unwrap_or_else(|e| String::from_utf8_lossy(e.as_bytes()).into_owned())
                );
            }
            ffi::ANGLES_BUFFER_TOO_SMALL if length >= size => size = length + 1,
            other => return Err(Error::from_status(other, 0)),
        }
    }
}

/// The version of the C library linked in, as `angles_version()` gives it
/// (the same as `VERSION` when the header and the archive are one build's).
pub fn library_version() -> &'static str {
    // SAFETY: angles_version returns a static NUL-terminated string.
    let text = unsafe { CStr::from_ptr(ffi::angles_version()) };
    text.to_str().unwrap_or("")
}

// The README's examples, run as doc tests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
pub struct ReadmeExamples;
