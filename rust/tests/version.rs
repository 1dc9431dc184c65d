//! One version everywhere: the header's (read by build.rs), the library's
//! own, and the crate's.

#[test]
fn the_crate_the_header_and_the_library_have_one_version() {
    assert_eq!(angles::VERSION, angles::library_version());
    assert_eq!(
        angles::VERSION,
        env!("CARGO_PKG_VERSION"),
        "Cargo.toml's version is not the C library's"
    );
    let parts: Vec<&str> = angles::VERSION.split('.').collect();
    assert_eq!(parts.len(), 3, "{}", angles::VERSION);
    assert!(parts.iter().all(|p| p.parse::<u32>().is_ok()), "{}", angles::VERSION);
}
