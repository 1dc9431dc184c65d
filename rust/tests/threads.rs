//! 16 threads at once, each through every function, give what one thread gives.
mod common;

use std::sync::Barrier;

#[test]
fn sixteen_threads_at_once_give_what_one_gives() {
    let moves: Vec<[i32; 6]> = common::random_moves(6).into_iter().take(16 * 2000).collect();
    let expected_angles = angles::compute_many(&moves).unwrap();
    let expected_lines: Vec<String> = moves
        .iter()
        .map(|m| {
            let (start, end) = common::start_end(m);
            angles::result_line(start, end)
        })
        .collect();
    let barrier = Barrier::new(16);
    std::thread::scope(|scope| {
        for (t, chunk) in moves.chunks(2000).enumerate() {
            let (barrier, expected_angles, expected_lines) = (&barrier, &expected_angles, &expected_lines);
            scope.spawn(move || {
                barrier.wait();
                let base = t * 2000;
                for round in 0..3 {
                    let all = angles::compute_many(chunk).unwrap();
                    assert!(
                        all[..] == expected_angles[base..base + chunk.len()],
                        "thread {} round {}",
                        t,
                        round
                    );
                    for (i, m) in chunk.iter().enumerate() {
                        let (start, end) = common::start_end(m);
                        assert_eq!(angles::compute_angles(start, end), expected_angles[base + i]);
                        assert_eq!(angles::result_line(start, end), expected_lines[base + i]);
                    }
                    let text = format!("{}", chunk[0][0]);
                    assert_eq!(angles::parse_coordinate(&text), Ok(chunk[0][0]));
                }
            });
        }
    });
}
