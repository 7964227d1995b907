#!/usr/bin/env bash
# scripts/cups.sh acts as root on what its folder holds: a folder another user made or may write
# into, or a link, is refused before anything is read from it, and `stop` ends no process and
# removes no folder that the script did not start or make itself.
# Usage: cups_script_folders.sh PATH/TO/cups.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
victims=()
cleanup() {
  for pid in "${victims[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# A process anyone could name in a pid file: sets `pid`.
victim() {
  sleep 300 </dev/null >/dev/null 2>&1 &
  pid=$!
  victims+=("$pid")
}

# A folder laid out as a started server's, pointing at `pid` and at the server folder `root`.
planted() {
  local d=$1 pid=$2 root=$3
  mkdir -p "$d"
  echo "$pid" >"$d/cupsd.pid"
  echo "$root" >"$d/root"
}

# Each refused folder: both commands fail, the process named lives on, the folder named stays.
refused_cases=(world-writable group-writable link)
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
  refused_cases+=(another-user)
else
  echo "another user's folder not tried: needs root and the user nobody"
fi
for case in "${refused_cases[@]}"; do
  victim
  server=$(mktemp -d /tmp/tessivane-cups.XXXXXXXX)
  d="$work/$case"
  planted "$d" "$pid" "$server"
  case $case in
  world-writable) chmod 0777 "$d" ;;
  group-writable) chmod 0770 "$d" ;;
  another-user) chmod 0700 "$d" && chown -R nobody "$d" ;;
  link)
    chmod 0700 "$d"
    mv "$d" "$d.target"
    ln -s "$d.target" "$d"
    ;;
  esac
  for cmd in stop start; do
    if bash "$script" "$cmd" "$d" >/dev/null 2>"$work/err"; then
      fail "$case: $cmd accepted the folder"
    elif ! grep -q "nothing done" "$work/err"; then
      fail "$case: $cmd failed without saying why: $(cat "$work/err")"
    fi
  done
  kill -0 "$pid" 2>/dev/null || fail "$case: stop ended a process named in the folder"
  [[ -d "$server" ]] || fail "$case: stop removed the folder named in it"
  rm -rf "$server"
done

# A folder of the caller's, private: stop goes ahead, but the process named is no cupsd of its
# starting and the folders named are not ones it made (another user's, a name not its own, a
# link), so none of them is touched.
victim
d="$work/own"
mkdir -m 0700 "$d"
others=$(mktemp -d /tmp/tessivane-cups.XXXXXXXX)
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
  chown nobody "$others"
fi
foreign=$(mktemp -d "$work/not-ours.XXXXXXXX")
target=$(mktemp -d "$work/linked.XXXXXXXX")
link=/tmp/tessivane-cups.$(basename "$target" | cut -d. -f2)
ln -s "$target" "$link"
for root in "$others" "$foreign" "$link"; do
  planted "$d" "$pid" "$root"
  bash "$script" stop "$d" 2>"$work/err" || fail "stop refused a private folder: $(cat "$work/err")"
  kill -0 "$pid" 2>/dev/null || fail "stop ended a process that is not its server ($root)"
  [[ -e "$root" ]] || fail "stop removed $root, which it did not make"
  [[ ! -e "$d/cupsd.pid" && ! -e "$d/root" ]] || fail "stop left its notes in the folder"
done
[[ -d "$target" ]] || fail "stop removed the target of a link"
rm -rf "$others" "$link"

if ((failures > 0)); then
  exit 1
fi
echo "all folders handled as expected"
