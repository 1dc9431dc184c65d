use std::io::{self, BufRead, Write};

// Six coordinates a line in, the line of `angles` out, byte for byte.
fn main() -> io::Result<()> {
    let mut out = io::BufWriter::new(io::stdout().lock());
    for line in io::stdin().lock().lines() {
        let line = line?;
        let fields: Result<Vec<i32>, _> = line.split_whitespace().map(angles::parse_coordinate).collect();
        match fields.as_deref() {
            Ok(&[x1, y1, z1, x2, y2, z2]) => {
                out.write_all(angles::result_line([x1, y1, z1], [x2, y2, z2]).as_bytes())?
            }
            Ok(_) => eprintln!("{:?}: not six coordinates", line),
            Err(reason) => eprintln!("{:?}: {}", line, reason),
        }
    }
    out.flush()
}
