#!/usr/bin/env bash
# A private CUPS server for the printing tests: `cups.sh start DIR` runs `cupsd -f` with one
# queue "LabelPDF" that turns every job into a PDF (cups-pdf), and prints the line that points the
# CUPS clients at it:
#   export CUPS_SERVER=DIR/cupsd.sock
# `cups.sh stop DIR` ends that server and nothing else.
#
# DIR may sit under a private folder (a checkout in /root, any `mktemp -d`): the filters run as
# the user lp and must read the spooled jobs and the queue's PPD, so the server's configuration,
# spool, state and logs live in a fresh 0755 folder under /tmp that this run owns (its path is
# kept in DIR/root), and DIR/cupsd.sock is a link to the server's socket there. Before the
# server is announced it prints one page through LabelPDF; a server that cannot print fails the
# start with its log. A start that fails for any reason says why on stderr, exits with 1 and
# leaves no server running and no test page behind.
#
# cups-pdf's backend may only be run by root (it is 0700): as another user the server is not
# started and the reason is said. cups-pdf writes its PDFs into the job user's home (its "Out"
# setting), so tests give their jobs unique titles and remove only their own files.
#
# What DIR holds decides which process is ended and which folder is removed, as root: DIR must
# be a folder of the caller's that no one else may write into (not a symbolic link), or nothing
# is done. Use a private one (`d=$(mktemp -d)`), not a fixed name in the shared /tmp that another
# user could make first. `stop` ends only the cupsd this script started on the folder it made.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
refuse() {
  echo "cups.sh: $dir $1: nothing done" >&2
  exit 1
}
dir=${dir%/}
dir=${dir:-/}
if [[ -L "$dir" ]]; then
  refuse "is a symbolic link"
fi
if [[ "$cmd" == stop && ! -e "$dir" ]]; then
  exit 0
fi
mkdir -p "$dir"
if [[ -L "$dir" || ! -d "$dir" ]]; then
  refuse "is not a folder"
fi
if [[ $(stat -c %u -- "$dir") != "$(id -u)" ]]; then
  refuse "belongs to another user"
fi
if (($(stat -c '0%a' -- "$dir") & 8#022)); then
  refuse "may be written by other users"
fi
dir=$(cd "$dir" && pwd -P)
sock="$dir/cupsd.sock"
pidfile="$dir/cupsd.pid"
rootfile="$dir/root"

# The server's own folder of an earlier start, when it is one this script made: a folder (not
# a link) of ours directly under /tmp, named as mktemp names it below.
server_root() {
  local root=""
  if [[ -f "$rootfile" && ! -L "$rootfile" ]]; then
    root=$(head -n 1 "$rootfile")
  fi
  if [[ "$root" =~ ^/tmp/tessivane-cups\.[A-Za-z0-9]{8}$ && -d "$root" && ! -L "$root" ]] &&
    [[ $(stat -c %u -- "$root") == "$(id -u)" ]]; then
    echo "$root"
  fi
}

# Whether process `pid` is the cupsd started on the server folder `root`.
is_our_server() {
  local pid=$1 root=$2
  [[ "$pid" =~ ^[1-9][0-9]*$ && -n "$root" ]] || return 1
  [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == /usr/sbin/cupsd ]] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "$root/etc/cupsd.conf"
}

stop_server() {
  local root
  root=$(server_root)
  if [[ -f "$pidfile" ]]; then
    local pid
    pid=$(head -n 1 "$pidfile")
    if is_our_server "$pid" "$root"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -f "$pidfile"
  fi
  if [[ -n "$root" ]]; then
    rm -rf "$root"
  fi
  rm -f "$rootfile"
  if [[ -L "$sock" || -S "$sock" ]]; then
    rm -f "$sock"
  fi
}

# A one-page PDF, written without any tool.
write_probe_pdf() {
  local objects=("<< /Type /Catalog /Pages 2 0 R >>"
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R >>"
    $'<< /Length 15 >>\nstream\n0 0 36 36 re f\nendstream')
  local out=$'%PDF-1.4\n' offsets=() i xref
  for i in "${!objects[@]}"; do
    offsets+=("${#out}")
    out+="$((i + 1)) 0 obj"$'\n'"${objects[i]}"$'\nendobj\n'
  done
  xref=${#out}
  out+=$'xref\n0 5\n0000000000 65535 f \n'
  for i in "${offsets[@]}"; do
    out+=$(printf '%010d 00000 n ' "$i")$'\n'
  done
  out+=$'trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n'"$xref"$'\n%%EOF\n'
  printf '%s' "$out" >"$1"
}

# The test page's title once it is sent, and the home where cups-pdf writes it.
probe_title=""
home=""

# Says why the server is of no use, with its logs, ends it, removes the test page wherever the
# queue may have written it, and fails.
fail_start() {
  trap - ERR INT TERM HUP
  echo "cups.sh: $1" >&2
  local root
  root=$(server_root)
  if [[ -n "$root" ]]; then
    cat "$root/log/cupsd.out" >&2 2>/dev/null || true
    tail -n 40 "$root/log/error_log" >&2 2>/dev/null || true
  fi
  # The server first: a job it still runs could write its PDF after the files are removed.
  stop_server
  if [[ -n "$probe_title" && -n "$home" ]]; then
    rm -f "$home/PDF/$probe_title"*.pdf 2>/dev/null || true
  fi
  exit 1
}

case "$cmd" in
stop)
  stop_server
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

if [[ $(id -u) -ne 0 ]]; then
  echo "cups.sh: not started: the cups-pdf backend runs only for root" >&2
  echo "unset CUPS_SERVER"
  exit 0
fi
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf /usr/bin/lp /usr/bin/lpstat; do
  if [[ ! -x "$tool" ]]; then
    echo "cups.sh: not started: $tool is missing (scripts/setup installs it)" >&2
    echo "unset CUPS_SERVER"
    exit 0
  fi
done

# From here on a command that fails, or a signal, ends the start through fail_start rather than
# leaving silently with the server running.
trap 'fail_start "not started: \`$BASH_COMMAND\` failed (line $LINENO of $0)"' ERR
trap 'fail_start "not started: interrupted"' INT TERM HUP
stop_server
root=$(mktemp -d /tmp/tessivane-cups.XXXXXXXX) || root=""
if [[ -z "$root" || ! -d "$root" ]]; then
  fail_start "not started: no folder for the server under /tmp"
fi
echo "$root" >"$rootfile"
# Filters run as the user lp: they must reach the spooled files and the PPD through every folder
# above them.
chmod 0755 "$root"
mkdir -p "$root/etc/ppd" "$root/spool/tmp" "$root/state/certs" "$root/cache" "$root/log"
chgrp -R lp "$root/spool" "$root/etc" 2>/dev/null || true
chmod 0710 "$root/spool"
chmod 1777 "$root/spool/tmp"
ln -s "$root/cupsd.sock" "$sock"

cat >"$root/etc/cupsd.conf" <<EOF
Listen $root/cupsd.sock
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cat >"$root/etc/cups-files.conf" <<EOF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
StateDir $root/state
CacheDir $root/cache
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
Printcap $root/printcap
FileDevice No
EOF

/usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" \
  >"$root/log/cupsd.out" 2>&1 &
echo $! >"$pidfile"
for _ in $(seq 100); do
  [[ -S "$root/cupsd.sock" ]] && break
  sleep 0.1
done
[[ -S "$root/cupsd.sock" ]] || fail_start "cupsd did not start:"
export CUPS_SERVER="$sock"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
/usr/sbin/lpadmin -p LabelPDF -E -v cups-pdf:/ -P "$ppd" 2>/dev/null ||
  fail_start "the queue LabelPDF cannot be made:"
/usr/sbin/cupsaccept LabelPDF 2>/dev/null || true
/usr/sbin/cupsenable LabelPDF 2>/dev/null || true

# One page through the queue: a server whose filters cannot read their input takes jobs and
# prints nothing.
probe_title="tessivane-cups-check-$$-$RANDOM"
probe="$root/probe.pdf"
write_probe_pdf "$probe"
home=$(getent passwd "$(id -un)" | cut -d: -f6)
answer=$(LC_ALL=C /usr/bin/lp -d LabelPDF -t "$probe_title" "$probe" 2>&1) ||
  fail_start "the queue LabelPDF refuses a job: $answer"
job=$(sed -n 's/^request id is \([^ ]*\).*/\1/p' <<<"$answer")
printed=""
settled=0
for i in $(seq 300); do
  # cups-pdf makes ~/PDF with the first PDF it writes: until then the folder may not exist.
  found=$(find "$home/PDF" -maxdepth 1 -name "$probe_title*.pdf" -size +0 2>/dev/null | head -n 1) ||
    true
  if [[ -n "$found" ]] && tail -c 16 "$found" | grep -q "%%EOF"; then
    printed=$found
    break
  fi
  # A job that has ended, or stopped on an error, writes nothing more after a moment.
  if ((i % 5 == 0)); then
    status=$(LC_ALL=C /usr/bin/lpstat -l -W not-completed -o LabelPDF 2>/dev/null | grep -A3 "^$job " || true)
    if [[ -z "$status" ]] || grep -q -e "completed-with-errors" -e "aborted" -e "stopped" <<<"$status"; then
      settled=$((settled + 1))
      ((settled > 4)) && break
    fi
  fi
  sleep 0.1
done
if [[ -z "$printed" ]]; then
  state=$(LC_ALL=C /usr/bin/lpstat -l -W all -o LabelPDF 2>&1 | grep -A3 "^$job " || true)
  fail_start "the queue LabelPDF wrote no PDF for a test page into $home/PDF (job $job):
$state"
fi
rm -f "$printed"
trap - ERR INT TERM HUP
echo "export CUPS_SERVER=$sock"
