# shellcheck shell=bash
# A PostgreSQL 15 cluster of the tests' own, sourced by scripts/test-sql.sh
# and scripts/test-debs.sh:
#   pg_scratch_start DIR   a server installation in DIR/usr that sees the
#                          extension installed there (make install DESTDIR=DIR)
#                          besides the system's, a cluster in DIR/data, and its
#                          server running on a Unix socket in DIR alone (no TCP)
#   pg_scratch_start DIR system
#                          the same cluster and socket, of the system's own
#                          server, which sees what packages installed
#   pg_scratch_stop        stops it (also from a trap on EXIT)
#
# The server is the system's, copied: it finds its share and lib folders
# relative to its own executable, so a copy in DIR/usr/lib/postgresql/15/bin
# uses DIR/usr/share/postgresql/15 and DIR/usr/lib/postgresql/15/lib, which hold
# links to the system's files and whatever is installed there; nothing of the
# system's installation is written. It runs as the unprivileged user
# ANGLES_PG_USER (postgres, the user Debian's package makes), since the server
# refuses root. Its port (ANGLES_PG_PORT, 55432) names only the socket file in
# DIR, so it meets no other server, such as the one Debian may start on 5432.
# Sets PGHOST, PGPORT and PGUSER for the clients.

: "${ANGLES_PG_USER:=postgres}" "${ANGLES_PG_PORT:=55432}"
pg_version=15
pg_system_bin=/usr/lib/postgresql/$pg_version/bin
pg_scratch_dir=
pg_scratch_bin=

as_pg_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$ANGLES_PG_USER" -- "$@"
  else
    "$@"  # already unprivileged: the cluster is this user's
  fi
}

# DIR/usr as the system's installation, made of links (the programs copied).
pg_scratch_install() {
  local root=$1 share=/usr/share/postgresql/$pg_version lib=/usr/lib/postgresql/$pg_version/lib
  mkdir -p "$root$pg_system_bin" "$root$lib" "$root$share/extension"
  cp "$pg_system_bin/postgres" "$pg_system_bin/initdb" "$pg_system_bin/pg_ctl" "$root$pg_system_bin/"
  ln -s "$lib"/* "$root$lib/"
  local entry
  for entry in "$share"/*; do
    [ "$(basename "$entry")" = extension ] || ln -s "$entry" "$root$share/"
  done
  ln -s "$share"/extension/* "$root$share/extension/"
}

pg_scratch_start() {
  pg_scratch_dir=$1
  chmod 755 "$pg_scratch_dir"
  if [ "${2:-}" = system ]; then
    pg_scratch_bin=$pg_system_bin
  else
    pg_scratch_bin=$pg_scratch_dir$pg_system_bin
    [ -x "$pg_scratch_bin/postgres" ] || pg_scratch_install "$pg_scratch_dir"
  fi
  local bin=$pg_scratch_bin
  mkdir -p "$pg_scratch_dir/data"
  [ "$(id -u)" -ne 0 ] || chown "$ANGLES_PG_USER" "$pg_scratch_dir" "$pg_scratch_dir/data"
  as_pg_user "$bin/initdb" --pgdata="$pg_scratch_dir/data" --username=postgres --auth=trust \
    --encoding=UTF8 --locale=C --no-sync >"$pg_scratch_dir/initdb.log"
  # Durability is not what is tested, and the parallel test needs its workers.
  as_pg_user "$bin/pg_ctl" --pgdata="$pg_scratch_dir/data" --log="$pg_scratch_dir/server.log" \
    --wait --silent start -o "-c listen_addresses='' -k $pg_scratch_dir -p $ANGLES_PG_PORT \
      -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
      -c max_worker_processes=8 -c max_parallel_workers=8"
  export PGHOST=$pg_scratch_dir PGPORT=$ANGLES_PG_PORT PGUSER=postgres
}

pg_scratch_stop() {
  [ -n "$pg_scratch_dir" ] && [ -f "$pg_scratch_dir/data/postmaster.pid" ] || return 0
  as_pg_user "$pg_scratch_bin/pg_ctl" --pgdata="$pg_scratch_dir/data" \
    --mode=immediate --wait --silent stop || true
}
