# shellcheck shell=bash
# Shared by the project's scripts: sourced, never run. Each script sets `root` (the project's
# root) before it sources this file.

# Wine's settings for the project's programs: the project's own prefix (NORBE_WINEPREFIX to put
# it elsewhere), no debug channels, no .NET or HTML engine to install on the prefix's first use.
norbe_wine_env() {
  export WINEPREFIX=${NORBE_WINEPREFIX:-$root/build/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# Parallel jobs for a build: every core, or at most $1 of them (a sanitized or clang build
# needs much memory per job).
norbe_jobs() {
  local cores
  cores=$(nproc)
  if [[ -n ${1:-} ]] && ((cores > $1)); then echo "$1"; else echo "$cores"; fi
}

# Starts an X server of our own on a free display that Xvfb picks and reports once it is ready:
# sets norbe_display (":N") and norbe_xvfb (its process id). The caller stops it.
norbe_start_xvfb() {  # [screen geometry, default 1024x768x24]
  exec 8< <(exec Xvfb -displayfd 1 -screen 0 "${1:-1024x768x24}" -nolisten tcp 2>/dev/null)
  # shellcheck disable=SC2034  # for the script that sourced this file
  norbe_xvfb=$!
  local number
  read -r -t 30 number <&8 || { echo "Xvfb did not start" >&2; return 1; }
  # shellcheck disable=SC2034
  norbe_display=:$number
}

# Runs a command with its output kept aside, and shows that output only when it fails (a
# configure's diagnostics are read when they matter, not scrolled past on every run).
norbe_quietly() {
  local output status=0
  output=$(mktemp)
  "$@" >"$output" 2>&1 || status=$?
  if ((status != 0)); then
    echo "failed ($status): $*" >&2
    cat "$output" >&2
  fi
  rm -f "$output"
  return $status
}
