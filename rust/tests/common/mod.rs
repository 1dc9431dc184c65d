//! What the tests share: the repository's tables (tests/data), random moves
//! from a fixed seed, and the native programs, which the test script names
//! (ANGLES_BATCH, ANGLES_PROGRAM).
#![allow(dead_code)]

use std::io::Write;
use std::path::PathBuf;
use std::process::{Command, Stdio};

pub fn data_file(name: &str) -> String {
    let dir = std::env::var_os("ANGLES_TEST_DATA")
        .map(PathBuf::from)
        .unwrap_or_else(|| PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../tests/data"));
    let path = dir.join(name);
    std::fs::read_to_string(&path).unwrap_or_else(|e| {
        panic!(
            "{}: {} (ANGLES_TEST_DATA names the tables' directory)",
            path.display(),
            e
        )
    })
}

/// The rows of a table: tab-separated fields, # comments and empty lines skipped.
pub fn rows(name: &str) -> Vec<Vec<String>> {
    data_file(name)
        .lines()
        .filter(|line| !line.is_empty() && !line.starts_with('#'))
        .map(|line| line.split('\t').map(str::to_string).collect())
        .collect()
}

/// The bytes of a TEXT field of coordinates.tsv: `\\`, `\xHH`, groups
/// `\( \)`, and `\{N}` making the byte, escape or group before it N copies.
pub fn unescape(text: &str) -> Vec<u8> {
    let bytes = text.as_bytes();
    // Each open group is a list of pieces; a piece is what \{N} repeats.
    let mut groups: Vec<Vec<Vec<u8>>> = vec![Vec::new()];
    let mut i = 0;
    while i < bytes.len() {
        let b = bytes[i];
        if b != b'\\' {
            groups.last_mut().unwrap().push(vec![b]);
            i += 1;
            continue;
        }
        let next = *bytes
            .get(i + 1)
            .unwrap_or_else(|| panic!("{:?}: a lone backslash", text));
        match next {
            b'\\' => {
                groups.last_mut().unwrap().push(vec![b'\\']);
                i += 2;
            }
            b'x' => {
                let hex = std::str::from_utf8(&bytes[i + 2..i + 4]).unwrap();
                let value = u8::from_str_radix(hex, 16).unwrap_or_else(|_| panic!("{:?}: bad \\x", text));
                groups.last_mut().unwrap().push(vec![value]);
                i += 4;
            }
            b'(' => {
                groups.push(Vec::new());
                i += 2;
            }
            b')' => {
                let group = groups.pop().unwrap().concat();
                groups
                    .last_mut()
                    .unwrap_or_else(|| panic!("{:?}: \\) without \\(", text))
                    .push(group);
                i += 2;
            }
            b'{' => {
                let close = i + text[i..]
                    .find('}')
                    .unwrap_or_else(|| panic!("{:?}: \\{{ without }}", text));
                let count: usize = text[i + 2..close].parse().unwrap();
                let piece = groups
                    .last_mut()
                    .unwrap()
                    .pop()
                    .unwrap_or_else(|| panic!("{:?}: \\{{N}} after nothing", text));
                groups.last_mut().unwrap().push(piece.repeat(count));
                i = close + 1;
            }
            other => panic!("{:?}: unknown escape \\{}", text, other as char),
        }
    }
    assert_eq!(groups.len(), 1, "{:?}: an unclosed group", text);
    groups.pop().unwrap().concat()
}

/// xorshift64*: the same moves on every run and machine.
pub struct Random(u64);

impl Random {
    pub fn new(seed: u64) -> Random {
        Random(seed | 1)
    }
    pub fn next_u64(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_f491_4f6c_dd1d)
    }
    /// Uniform in lo..=hi.
    pub fn range(&mut self, lo: i64, hi: i64) -> i64 {
        lo + (self.next_u64() % ((hi - lo + 1) as u64)) as i64
    }
    pub fn any_i32(&mut self) -> i32 {
        self.next_u64() as i32
    }
}

/// A move of the domain: every coordinate in -8388608..8388607, and
/// dx² + dz² and dy² + dz² at most 32767.
pub fn domain_move(random: &mut Random) -> [i32; 6] {
    let dz = random.range(-181, 181);
    let reach = ((32767 - dz * dz) as f64).sqrt() as i64;
    let dx = random.range(-reach, reach);
    let dy = random.range(-reach, reach);
    let limit = 8_388_607 - 181;
    let start = [
        random.range(-limit, limit),
        random.range(-limit, limit),
        random.range(-limit, limit),
    ];
    let m = [
        start[0],
        start[1],
        start[2],
        start[0] + dx,
        start[1] + dy,
        start[2] + dz,
    ];
    m.map(|c| c as i32)
}

/// Six coordinates each drawn from the 32-bit limits and their neighbours.
pub fn extreme_move(random: &mut Random) -> [i32; 6] {
    const EDGES: [i32; 9] = [
        i32::MIN,
        i32::MIN + 1,
        -8_388_609,
        -1,
        0,
        1,
        8_388_608,
        i32::MAX - 1,
        i32::MAX,
    ];
    [(); 6].map(|_| EDGES[random.range(0, EDGES.len() as i64 - 1) as usize])
}

/// Each coordinate of a different kind: any 32-bit value, a small one, or a limit.
pub fn mixed_move(random: &mut Random) -> [i32; 6] {
    [(); 6].map(|_| match random.range(0, 3) {
        0 => random.any_i32(),
        1 => random.range(-200, 200) as i32,
        2 => random.range(-40_000, 40_000) as i32,
        _ => extreme_move(random)[0],
    })
}

/// 10^5 moves: a third of each kind, interleaved.
pub fn random_moves(seed: u64) -> Vec<[i32; 6]> {
    let mut random = Random::new(seed);
    (0..100_000)
        .map(|i| match i % 3 {
            0 => domain_move(&mut random),
            1 => extreme_move(&mut random),
            _ => mixed_move(&mut random),
        })
        .collect()
}

pub fn start_end(m: &[i32; 6]) -> ([i32; 3], [i32; 3]) {
    ([m[0], m[1], m[2]], [m[3], m[4], m[5]])
}

/// The lines of an input of angles-batch (six decimal fields each).
pub fn batch_input(moves: &[[i32; 6]]) -> Vec<u8> {
    let mut input = Vec::new();
    for m in moves {
        writeln!(input, "{} {} {} {} {} {}", m[0], m[1], m[2], m[3], m[4], m[5]).unwrap();
    }
    input
}

pub fn program(var: &str) -> PathBuf {
    PathBuf::from(
        std::env::var_os(var)
            .unwrap_or_else(|| panic!("{} names the native program (scripts/test-rust.sh sets it)", var)),
    )
}

/// What a program writes to standard output for this input, which it must
/// take with status 0.
pub fn run(program: &PathBuf, args: &[&str], input: &[u8]) -> Vec<u8> {
    let mut child = Command::new(program)
        .args(args)
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .unwrap_or_else(|e| panic!("{}: {}", program.display(), e));
    let mut stdin = child.stdin.take().unwrap();
    let input = input.to_vec();
    let writer = std::thread::spawn(move || stdin.write_all(&input));
    let output = child.wait_with_output().unwrap();
    writer.join().unwrap().unwrap();
    assert!(
        output.status.success(),
        "{} {:?}: {}: {}",
        program.display(),
        args,
        output.status,
        String::from_utf8_lossy(&output.stderr)
    );
    output.stdout
}

/// Where two byte strings first differ, as the lines around it.
pub fn first_difference(ours: &[u8], theirs: &[u8]) -> String {
    let at = ours
        .iter()
        .zip(theirs)
        .position(|(a, b)| a != b)
        .unwrap_or(ours.len().min(theirs.len()));
    let line_start = ours[..at].iter().rposition(|&b| b == b'\n').map_or(0, |p| p + 1);
    let show = |bytes: &[u8]| {
        String::from_utf8_lossy(&bytes[line_start.min(bytes.len())..(line_start + 120).min(bytes.len())]).into_owned()
    };
    format!(
        "line {} differs:\n ours:   {:?}\n theirs: {:?}",
        ours[..at].iter().filter(|&&b| b == b'\n').count() + 1,
        show(ours),
        show(theirs)
    )
}
