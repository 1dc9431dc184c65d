//! 10^5 random moves (in the domain, at the 32-bit limits, and mixed)
//! against the native programs, byte for byte.
mod common;

use std::io::Write;

#[test]
fn result_lines_are_those_of_angles_batch() {
    let moves = common::random_moves(1);
    let mut ours = Vec::new();
    for m in &moves {
        let (start, end) = common::start_end(m);
        ours.extend_from_slice(angles::result_line(start, end).as_bytes());
    }
    let theirs = common::run(&common::program("ANGLES_BATCH"), &[], &common::batch_input(&moves));
    assert!(ours == theirs, "{}", common::first_difference(&ours, &theirs));
}

#[test]
fn compute_many_gives_the_angles_of_angles_batch_csv() {
    let moves = common::random_moves(2);
    let mut ours = b"x1,y1,z1,x2,y2,z2,uX,uY\n".to_vec();
    for (m, a) in moves.iter().zip(angles::compute_many(&moves).unwrap()) {
        writeln!(
            ours,
            "{},{},{},{},{},{},{},{}",
            m[0], m[1], m[2], m[3], m[4], m[5], a.ux, a.uy
        )
        .unwrap();
    }
    let theirs = common::run(
        &common::program("ANGLES_BATCH"),
        &["--csv"],
        &common::batch_input(&moves),
    );
    assert!(ours == theirs, "{}", common::first_difference(&ours, &theirs));
}

#[test]
fn compute_many_threads_gives_what_one_call_gives() {
    let moves = common::random_moves(3);
    let one = angles::compute_many(&moves).unwrap();
    for threads in [0, 1, 7, 16, 300] {
        assert!(
            angles::compute_many_threads(&moves, threads).unwrap() == one,
            "{} threads",
            threads
        );
    }
    assert_eq!(angles::compute_many_threads(&[], 16).unwrap(), vec![]);
}

#[test]
fn explanations_are_those_of_angles_batch_explain() {
    let moves: Vec<[i32; 6]> = common::random_moves(4).into_iter().step_by(50).collect();
    let mut ours = Vec::new();
    for m in &moves {
        let (start, end) = common::start_end(m);
        ours.extend_from_slice(angles::explain(start, end).as_bytes());
    }
    let theirs = common::run(
        &common::program("ANGLES_BATCH"),
        &["--explain"],
        &common::batch_input(&moves),
    );
    assert!(ours == theirs, "{}", common::first_difference(&ours, &theirs));
}

#[test]
fn result_lines_are_those_of_the_program_itself() {
    let program = common::program("ANGLES_PROGRAM");
    for m in common::random_moves(5).iter().step_by(2000) {
        let args: Vec<String> = m.iter().map(i32::to_string).collect();
        let args: Vec<&str> = args.iter().map(String::as_str).collect();
        let (start, end) = common::start_end(m);
        let theirs = common::run(&program, &args, b"");
        assert_eq!(angles::result_line(start, end).as_bytes(), &theirs[..], "{:?}", m);
    }
}
