# shellcheck shell=bash
# Sourced by the scripts that run Windows programs: a fresh, temporary Wine
# prefix. The caller runs wine_prefix_cleanup when it is done (on EXIT).
#   . scripts/wine-prefix.sh; wine_prefix_start; trap wine_prefix_cleanup EXIT

wine_prefix_start() {
  WINEPREFIX=$(mktemp -d /tmp/angles-wine.XXXXXX)
  # No Mono or Gecko: the programs need neither, and their installers would ask.
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A persistent server, started apart from every pipe the tests read, so that
  # Wine's helper processes hold none of them open.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
}

wine_prefix_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
