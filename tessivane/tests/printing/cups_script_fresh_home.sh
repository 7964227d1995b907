#!/usr/bin/env bash
# scripts/cups.sh on a machine where the user's ~/PDF does not exist yet: cups-pdf makes that
# folder with the first PDF it writes, so the start waits for it and announces the server; when
# the folder cannot be made (a read-only home) the start fails, says why, and leaves no server
# running and no test page behind.
#
# Each case runs in mount and process namespaces of its own: the home is an empty tmpfs, /tmp a
# private one (so the server folders this start made are the only ones there), and every process
# left behind is this test's and ends with it.
# Usage: cups_script_fresh_home.sh PATH/TO/cups.sh
set -uo pipefail
skip=77
if [[ "${1:-}" != --inside ]]; then
  script=$1
  if [[ $(id -u) -ne 0 ]]; then
    echo "not run: the cups-pdf queue prints only for root"
    exit $skip
  fi
  for tool in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf /usr/bin/lpstat; do
    if [[ ! -x "$tool" ]]; then
      echo "not run: $tool is missing (scripts/setup installs it)"
      exit $skip
    fi
  done
  if ! unshare --mount --pid --fork --mount-proc true 2>/dev/null; then
    echo "not run: no mount and process namespaces may be made here"
    exit $skip
  fi
  exec unshare --mount --pid --fork --mount-proc bash "$0" --inside "$script"
fi

# From here on: process 1 of a namespace of this test's own.
script_text=$(<"$2")
home=$(getent passwd "$(id -un)" | cut -d: -f6)
if [[ -z "$home" || "$home" == / ]]; then
  echo "not run: the home folder is ${home:-unknown}"
  exit $skip
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
script=/tmp/cups.sh
printf '%s\n' "$script_text" >"$script"
# What the starts print, kept where a read-only /tmp does not reach.
logs=/tmp/logs
mkdir "$logs" && mount -t tmpfs tmpfs "$logs" || exit 1

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# Whether a cupsd runs in this namespace.
cupsd_runs() {
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/exe" 2>/dev/null) == /usr/sbin/cupsd ]] && return 0
  done
  return 1
}

# The state a start or stop must leave when no server should run.
no_server_left() {
  local case=$1 d=$2
  cupsd_runs && fail "$case: a cupsd still runs"
  local left
  left=$(find /tmp -maxdepth 1 -name 'tessivane-cups.*')
  [[ -z "$left" ]] || fail "$case: the server folder is left: $left"
  [[ ! -e "$d/cupsd.pid" && ! -e "$d/root" && ! -L "$d/cupsd.sock" ]] ||
    fail "$case: notes of the server are left in its folder: $(ls -A "$d")"
}

# case | tmpfs options of the home | /tmp read-only during the start | the reason said (none: the
# start succeeds)
cases=(
  "fresh home|mode=0700|no|"
  "read-only home|ro|no|cups.sh: the queue LabelPDF wrote no PDF"
  "read-only /tmp|mode=0700|yes|cups.sh: not started: no folder for the server"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case options tmp_ro reason <<<"$row"
  mount -t tmpfs -o "$options" tmpfs "$home" || {
    fail "$case: the home cannot be replaced"
    continue
  }
  d=$(mktemp -d)
  if [[ $tmp_ro == yes ]] && ! mount -o remount,ro /tmp; then
    fail "$case: /tmp cannot be made read-only"
    umount "$home"
    continue
  fi
  bash "$script" start "$d" >"$logs/out" 2>"$logs/err"
  rc=$?
  mount -o remount,rw /tmp
  out=$(<"$logs/out")
  if [[ -z "$reason" ]]; then
    if [[ $rc -ne 0 || "$out" != "export CUPS_SERVER=$d/cupsd.sock" ]]; then
      fail "$case: start ended with $rc and '$out': $(cat "$logs/err")"
    elif ! CUPS_SERVER="$d/cupsd.sock" /usr/bin/lpstat -p LabelPDF >/dev/null 2>&1; then
      fail "$case: the announced server has no queue LabelPDF"
    fi
    [[ -d "$home/PDF" ]] || fail "$case: the test page was never written into $home/PDF"
    bash "$script" stop "$d" 2>"$logs/err" || fail "$case: stop failed: $(cat "$logs/err")"
  else
    [[ $rc -eq 1 ]] || fail "$case: start ended with $rc and '$out'"
    [[ -z "$out" ]] || fail "$case: a server that cannot print was announced: $out"
    grep -qF "$reason" "$logs/err" ||
      fail "$case: start failed without saying why: '$(cat "$logs/err")'"
  fi
  no_server_left "$case" "$d"
  # The test page is removed whether the start succeeds or not.
  pages=$(find "$home" -name 'tessivane-cups-check-*' 2>/dev/null)
  [[ -z "$pages" ]] || fail "$case: the test page is left: $pages"
  umount "$home"
  rm -rf "$d"
done

if ((failures > 0)); then
  exit 1
fi
echo "the start on a home without ~/PDF announces its server or says why and leaves nothing"
