//! The errors: each reason is its own variant with the C library's words,
//! and they work as std::error::Error values.
use angles::{Error, ParseError};

#[test]
fn each_reason_has_its_variant_and_the_c_librarys_words() {
    // The words are angles_status_text's; a mix-up of the statuses shows as
    // a text under the wrong variant.
    let cases: [(&[u8], ParseError, &str); 4] = [
        (&[b'1'; 256], ParseError::TooLong, "too long (256 bytes or more)"),
        (b" \t", ParseError::NoDigits, "no digits"),
        (b"12a", ParseError::BadDigit, "not a digit of its base"),
        (b"2147483648", ParseError::OutOfRange, "out of range"),
    ];
    for (text, reason, words) in cases {
        assert_eq!(angles::parse_coordinate_bytes(text), Err(reason));
        assert_eq!(reason.to_string(), words);
        assert_eq!(Error::from(reason).to_string(), format!("not a coordinate: {}", words));
    }
}

#[test]
fn a_parse_error_goes_up_through_question_marks() {
    fn read(texts: &[&str]) -> Result<Vec<angles::Angles>, Box<dyn std::error::Error>> {
        let c: Vec<i32> = texts
            .iter()
            .map(|t| angles::parse_coordinate(t))
            .collect::<Result<_, _>>()?;
        Ok(angles::compute_many(&[[c[0], c[1], c[2], c[3], c[4], c[5]]])?)
    }
    assert_eq!(
        read(&["0", "0", "0", "3", "$4", "0"]).unwrap(),
        [angles::Angles { ux: 45, uy: 90 }]
    );
    let error = read(&["0", "0", "0", "3", "4", "-"]).unwrap_err();
    assert_eq!(error.downcast_ref::<ParseError>(), Some(&ParseError::NoDigits));

    let wrapped: Error = ParseError::BadDigit.into();
    let source = std::error::Error::source(&wrapped).expect("the reason is the source");
    assert_eq!(source.to_string(), "not a digit of its base");
}

#[test]
fn empty_inputs_are_answers_not_errors() {
    assert_eq!(angles::compute_many(&[]).unwrap(), vec![]);
    assert_eq!(angles::parse_coordinate(""), Err(ParseError::NoDigits));
    assert_eq!(angles::parse_coordinate_bytes(&[]), Err(ParseError::NoDigits));
}

#[test]
fn statuses_map_back_to_the_headers_numbers() {
    // <angles/angles.h>: ANGLES_TOO_LONG 2 .. ANGLES_OUT_OF_RANGE 5, ANGLES_NUMERIC_FAILURE 7.
    let reasons = [
        ParseError::TooLong,
        ParseError::NoDigits,
        ParseError::BadDigit,
        ParseError::OutOfRange,
    ];
    assert_eq!(reasons.map(ParseError::status), [2, 3, 4, 5]);
    assert_eq!(Error::NumericFailure { done: 3 }.status(), 7);
    assert_eq!(
        Error::NumericFailure { done: 3 }.to_string(),
        "numeric failure in the extended unit after 3 moves"
    );
    assert_eq!(Error::Other(99).to_string(), "unknown status (status 99)");
}

#[test]
fn no_32_bit_move_fails() {
    // The limits in every position: each has its angles, and the fallible
    // forms agree with the plain ones (which would panic otherwise).
    let edges = [i32::MIN, -1, 0, 1, i32::MAX];
    let mut moves = Vec::new();
    for code in 0..edges.len().pow(6) {
        let mut m = [0i32; 6];
        let mut rest = code;
        for c in m.iter_mut() {
            *c = edges[rest % edges.len()];
            rest /= edges.len();
        }
        moves.push(m);
    }
    let all = angles::compute_many(&moves).unwrap();
    for (m, a) in moves.iter().zip(&all) {
        let (start, end) = ([m[0], m[1], m[2]], [m[3], m[4], m[5]]);
        assert_eq!(angles::try_compute_angles(start, end), Ok(*a), "{:?}", m);
        assert!(angles::try_explain(start, end).is_ok(), "{:?}", m);
    }
}
