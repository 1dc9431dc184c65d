//! The README's complete program is examples/lines.rs, and, built from
//! that alone, it writes the bytes of the native program for random moves
//! whose coordinates are written in every syntax the program reads.
mod common;

use std::fmt::Write as _;
use std::path::PathBuf;

#[test]
fn the_readme_shows_examples_lines_as_it_is() {
    let readme = std::fs::read_to_string(concat!(env!("CARGO_MANIFEST_DIR"), "/README.md")).unwrap();
    let example = std::fs::read_to_string(concat!(env!("CARGO_MANIFEST_DIR"), "/examples/lines.rs")).unwrap();
    assert!(
        readme.contains(&format!("```rust,no_run\n{}```\n", example)),
        "README.md's program is not examples/lines.rs"
    );
}

/// One coordinate in a syntax chosen by `pick`: decimal, $, 0x, x hex
/// (two's complement), & octal, % binary, with a sign or leading blanks.
fn written(value: i32, pick: u64) -> String {
    let bits = value as u32;
    match pick % 7 {
        0 => value.to_string(),
        1 => format!("${:X}", bits),
        2 => format!("0x{:x}", bits),
        3 => format!("x{:08X}", bits),
        4 => format!("&{:o}", bits),
        5 => format!("%{:b}", bits),
        _ if value > i32::MIN => format!("-${:x}", -value), // a negated hex pattern
        _ => value.to_string(),
    }
}

fn example_program() -> PathBuf {
    // cargo test builds the examples beside the tests' own directory (deps/).
    let exe = std::env::current_exe().unwrap();
    let dir = exe.parent().and_then(|deps| deps.parent()).unwrap();
    let program = dir
        .join("examples")
        .join(format!("lines{}", std::env::consts::EXE_SUFFIX));
    assert!(program.is_file(), "{} is not built", program.display());
    program
}

#[test]
fn the_readme_program_writes_the_bytes_of_angles_batch() {
    let moves = common::random_moves(7);
    let mut random = common::Random::new(8);
    let mut input = String::new();
    for m in &moves {
        let fields: Vec<String> = m.iter().map(|&c| written(c, random.next_u64())).collect();
        writeln!(
            input,
            "{}",
            fields.join(if random.next_u64() % 2 == 0 { " " } else { "\t " })
        )
        .unwrap();
    }
    let ours = common::run(&example_program(), &[], input.as_bytes());
    let theirs = common::run(&common::program("ANGLES_BATCH"), &[], &common::batch_input(&moves));
    assert!(ours == theirs, "{}", common::first_difference(&ours, &theirs));
}
