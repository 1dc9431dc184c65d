//! Finds the C library of angles and links its archive, libangles_c.a, into
//! the crate, so a program built with it needs no library at run time; and
//! writes the crate's `VERSION` from the `angles_version.h` beside the
//! library's header, the one place the version is written.
//!
//! Where the library is, in this order:
//! - `ANGLES_C_LIB_DIR`: the directory of `libangles_c.a` (a build tree's top,
//!   or an installed prefix's `lib`), with `ANGLES_C_INCLUDE_DIR` the
//!   directory that holds `angles/angles_version.h` (by default the first of
//!   `LIB_DIR/include` and `LIB_DIR/../include` that has it);
//! - otherwise pkg-config's `angles-c-static` (set `PKG_CONFIG_PATH` to an
//!   installed prefix's `lib/pkgconfig`), whose `--static --libs` also name
//!   the C++ runtime and libm that the archive needs.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

struct Library {
    search: Vec<PathBuf>,
    libs: Vec<String>,
    include: PathBuf,
}

fn main() {
    for var in [
        "ANGLES_C_LIB_DIR",
        "ANGLES_C_INCLUDE_DIR",
        "PKG_CONFIG_PATH",
        "PKG_CONFIG",
    ] {
        println!("cargo:rerun-if-env-changed={}", var);
    }
    println!("cargo:rerun-if-changed=build.rs");
    let library = match env::var_os("ANGLES_C_LIB_DIR") {
        Some(dir) => from_directory(PathBuf::from(dir)),
        None => from_pkg_config(),
    }
    .unwrap_or_else(|message| {
        eprintln!("angles: {}", message);
        std::process::exit(1);
    });

    for dir in &library.search {
        println!("cargo:rustc-link-search=native={}", dir.display());
        println!("cargo:rerun-if-changed={}", dir.join("libangles_c.a").display());
    }
    for lib in &library.libs {
        println!("cargo:rustc-link-lib={}", lib);
    }
    let header = library.include.join("angles").join("angles_version.h");
    println!("cargo:rerun-if-changed={}", header.display());
    println!("cargo:include={}", library.include.display());
    let version = read_version(&header).unwrap_or_else(|message| {
        eprintln!("angles: {}", message);
        std::process::exit(1);
    });
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let constant = format!(
        "/// The version of the C library this crate is built on, \"major.minor.patch\"\n\
         /// (`ANGLES_VERSION` of its `angles_version.h`).\n\
         pub const VERSION: &str = {:?};\n",
        version
    );
    fs::write(out.join("version.rs"), constant).expect("OUT_DIR is writable");
}

/// The archive named by its directory; the C++ runtime and libm come after
/// it, as angles-c-static.pc's Libs.private say.
fn from_directory(dir: PathBuf) -> Result<Library, String> {
    if !dir.join("libangles_c.a").is_file() {
        return Err(format!("ANGLES_C_LIB_DIR={} holds no libangles_c.a", dir.display()));
    }
    let include = match env::var_os("ANGLES_C_INCLUDE_DIR") {
        Some(include) => PathBuf::from(include),
        None => [dir.join("include"), dir.join("..").join("include")]
            .into_iter()
            .find(|candidate| has_version_header(candidate))
            .ok_or_else(|| {
                format!(
                    "no angles/angles_version.h in {0}/include or {0}/../include: set ANGLES_C_INCLUDE_DIR",
                    dir.display()
                )
            })?,
    };
    Ok(Library {
        search: vec![dir],
        libs: vec!["static=angles_c".into(), "stdc++".into(), "m".into()],
        include,
    })
}

fn from_pkg_config() -> Result<Library, String> {
    let libs = pkg_config(&["--static", "--libs", "angles-c-static"])?;
    let include = PathBuf::from(pkg_config(&["--variable=includedir", "angles-c-static"])?.trim());
    let mut library = Library {
        search: Vec::new(),
        libs: Vec::new(),
        include,
    };
    for word in libs.split_whitespace() {
        if let Some(dir) = word.strip_prefix("-L") {
            library.search.push(PathBuf::from(dir));
        } else if let Some(name) = word.strip_prefix("-l") {
            library.libs.push(name.to_string());
        } else if let Some(name) = archive_name(Path::new(word)) {
            // The archive by its path, as the .pc names it: cargo links
            // archives by directory and name.
            library
                .search
                .push(Path::new(word).parent().unwrap_or(Path::new(".")).to_path_buf());
            library.libs.push(format!("static={}", name));
        }
    }
    if !library.libs.iter().any(|lib| lib == "static=angles_c") {
        return Err(format!(
            "pkg-config's angles-c-static names no libangles_c.a: {}",
            libs.trim()
        ));
    }
    Ok(library)
}

fn archive_name(path: &Path) -> Option<String> {
    let file = path.file_name()?.to_str()?;
    Some(file.strip_prefix("lib")?.strip_suffix(".a")?.to_string())
}

fn pkg_config(args: &[&str]) -> Result<String, String> {
    let program = env::var("PKG_CONFIG").unwrap_or_else(|_| "pkg-config".into());
    let output = Command::new(&program).args(args).output().map_err(|error| {
        format!(
            "cannot run {} ({}): install pkg-config, or set ANGLES_C_LIB_DIR to the directory of libangles_c.a",
            program, error
        )
    })?;
    if !output.status.success() {
        return Err(format!(
            "pkg-config found no angles-c-static ({}): set PKG_CONFIG_PATH to PREFIX/lib/pkgconfig of an installed angles, \
             or ANGLES_C_LIB_DIR to the directory of libangles_c.a",
            String::from_utf8_lossy(&output.stderr).trim()
        ));
    }
    String::from_utf8(output.stdout).map_err(|_| "pkg-config printed no UTF-8".to_string())
}

fn has_version_header(include: &Path) -> bool {
    include.join("angles").join("angles_version.h").is_file()
}

/// The string of `#define ANGLES_VERSION "..."`.
fn read_version(header: &Path) -> Result<String, String> {
    let text = fs::read_to_string(header).map_err(|error| format!("cannot read {}: {}", header.display(), error))?;
    text.lines()
        .filter_map(|line| line.trim().strip_prefix("#define"))
        .filter_map(|rest| rest.trim().strip_prefix("ANGLES_VERSION"))
        .filter(|rest| rest.starts_with(char::is_whitespace))
        .find_map(|rest| rest.trim().strip_prefix('"')?.strip_suffix('"').map(str::to_string))
        .ok_or_else(|| format!("no ANGLES_VERSION string in {}", header.display()))
}
