//! Moves per second of `angles::compute_many` beside the C interface's own
//! `angles_compute_many` on the same moves, in one run (a measurement, not a
//! test):  cargo run --release --example bench [MOVES] [ROUNDS]
//! (and `compute_many_threads` on 4 threads).

use std::time::{Duration, Instant};

extern "C" {
    // The crate links the C library; the bench calls it directly too.
    fn angles_compute_many(coordinates: *const i32, count: usize, angles_out: *mut i32, done: *mut usize) -> i32;
}

/// Moves in the domain (every coordinate small, both plane sums of squares
/// at most 32767), from a fixed xorshift sequence.
fn moves(count: usize) -> Vec<[i32; 6]> {
    let mut state: u64 = 0x9e37_79b9_7f4a_7c15;
    let mut next = move |range: i32| {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        (state % (2 * range as u64 + 1)) as i32 - range
    };
    (0..count)
        .map(|_| {
            let start = [next(1000), next(1000), next(1000)];
            let (dx, dy, dz) = (next(127), next(127), next(127));
            [
                start[0],
                start[1],
                start[2],
                start[0] + dx,
                start[1] + dy,
                start[2] + dz,
            ]
        })
        .collect()
}

fn best<F: FnMut()>(rounds: usize, mut run: F) -> Duration {
    (0..rounds)
        .map(|_| {
            let start = Instant::now();
            run();
            start.elapsed()
        })
        .min()
        .unwrap_or_default()
}

fn main() {
    let mut args = std::env::args().skip(1);
    let count: usize = args.next().and_then(|a| a.parse().ok()).unwrap_or(1_000_000);
    let rounds: usize = args.next().and_then(|a| a.parse().ok()).unwrap_or(5);
    let moves = moves(count);

    let mut crate_result = Vec::new();
    let crate_time = best(rounds, || {
        crate_result = angles::compute_many(&moves).expect("every move has angles")
    });

    let threads_time = best(rounds, || {
        angles::compute_many_threads(&moves, 4).expect("every move has angles");
    });

    let mut c_result = vec![0i32; 2 * count];
    let c_time = best(rounds, || {
        let mut done = 0usize;
        // SAFETY: moves is count * 6 i32s, c_result 2 * count.
        let status =
            unsafe { angles_compute_many(moves.as_ptr() as *const i32, count, c_result.as_mut_ptr(), &mut done) };
        assert_eq!((status, done), (0, count));
    });

    let same = crate_result
        .iter()
        .zip(c_result.chunks(2))
        .all(|(a, c)| [a.ux, a.uy] == c);
    assert!(same && crate_result.len() == count, "the two gave different angles");
    let rate = |time: Duration| count as f64 / time.as_secs_f64();
    println!("moves: {}, best of {} rounds", count, rounds);
    println!("angles::compute_many   {:>12.0} moves/s", rate(crate_time));
    println!("compute_many_threads 4 {:>12.0} moves/s", rate(threads_time));
    println!("C angles_compute_many  {:>12.0} moves/s", rate(c_time));
    println!(
        "ratio                  {:>12.3}",
        crate_time.as_secs_f64() / c_time.as_secs_f64()
    );
}
