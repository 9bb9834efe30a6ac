#!/bin/sh
# Runs one test program as the ordinary user "nobody" when started as root:
# root skips the permission checks that hide faults in removal code.
# Exits 77 (skipped) where that cannot be done.
#   as-user.sh <test program> [arguments...]
if [ "$(id -u)" != 0 ]; then
  echo "not root: the ordinary run of this test already runs as a user"
  exit 77
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
  echo "cannot drop to nobody here"
  exit 77
fi
as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
program="$1"
shift
if ! as_nobody test -x "$program"; then
  echo "nobody cannot run $program"
  exit 77
fi
work="$(mktemp -d)"
chown nobody "$work"
trap 'rm -rf "$work"' EXIT
HOME="$work" TMPDIR="$work" as_nobody "$program" "$@"
