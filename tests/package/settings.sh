# shellcheck shell=bash
# Sourced by the package tests: the build's tools, given as name=value words after the
# positional arguments ("$@"): toolchain, c_compiler, c_flags, cxx_compiler, cxx_flags.
for setting in "$@"; do
  case $setting in
    toolchain=* | c_compiler=* | c_flags=* | cxx_compiler=* | cxx_flags=*)
      printf -v "${setting%%=*}" '%s' "${setting#*=}" ;;
    *) echo "unknown setting: $setting" >&2; exit 2 ;;
  esac
done
