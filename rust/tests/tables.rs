//! The repository's shared tables: every coordinate text and every move.
mod common;

use angles::{Angles, ParseError};

fn reason(name: &str) -> ParseError {
    match name {
        "too_long" => ParseError::TooLong,
        "no_digits" => ParseError::NoDigits,
        "bad_digit" => ParseError::BadDigit,
        "out_of_range" => ParseError::OutOfRange,
        other => panic!("coordinates.tsv: unknown reason {}", other),
    }
}

#[test]
fn every_coordinate_text_reads_as_the_table_says() {
    let rows = common::rows("coordinates.tsv");
    assert!(rows.len() > 100, "coordinates.tsv has only {} rows", rows.len());
    for row in rows {
        let text = common::unescape(&row[0]);
        let expected = match row[1].parse::<i32>() {
            Ok(value) => Ok(value),
            Err(_) => Err(reason(&row[1])),
        };
        assert_eq!(angles::parse_coordinate_bytes(&text), expected, "text {:?}", row[0]);
        // A text that is UTF-8 reads the same as a str.
        if let Ok(text) = std::str::from_utf8(&text) {
            assert_eq!(angles::parse_coordinate(text), expected, "text {:?} as a str", row[0]);
        }
    }
}

#[test]
fn every_move_of_the_table_has_its_angles_one_by_one_and_all_at_once() {
    let rows = common::rows("moves.tsv");
    assert!(rows.len() > 10, "moves.tsv has only {} rows", rows.len());
    let mut moves = Vec::new();
    let mut expected = Vec::new();
    for row in &rows {
        let numbers: Vec<i32> = row[..8].iter().map(|field| field.parse().unwrap()).collect();
        let m = [numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]];
        let angles = Angles {
            ux: numbers[6],
            uy: numbers[7],
        };
        let (start, end) = common::start_end(&m);
        assert_eq!(
            angles::compute_angles(start, end),
            angles,
            "{:?} ({})",
            m,
            row.get(8).map_or("", |s| s)
        );
        moves.push(m);
        expected.push(angles);
    }
    assert_eq!(angles::compute_many(&moves).unwrap(), expected);
    for threads in [1, 2, 3, 16] {
        assert_eq!(
            angles::compute_many_threads(&moves, threads).unwrap(),
            expected,
            "{} threads",
            threads
        );
    }
}
