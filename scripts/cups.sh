#!/usr/bin/env bash
# A private CUPS server for the printing tests: `cups.sh start DIR` runs `cupsd -f` whose
# configuration, spool, state, logs and printcap all live in DIR, listening only on the socket
# DIR/cupsd.sock, with one queue "LabelPDF" that turns every job into a PDF (cups-pdf). It prints
# the line that points the CUPS clients at it:
#   export CUPS_SERVER=DIR/cupsd.sock
# `cups.sh stop DIR` ends that server and nothing else.
#
# cups-pdf's backend may only be run by root (it is 0700): as another user the server is not
# started and the reason is said. cups-pdf writes its PDFs into the job user's home (its "Out"
# setting), so tests give their jobs unique titles and remove only their own files.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/cupsd.sock"
pidfile="$dir/cupsd.pid"

stop_server() {
  if [[ -f "$pidfile" ]]; then
    local pid
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -f "$pidfile"
  fi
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
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf; do
  if [[ ! -x "$tool" ]]; then
    echo "cups.sh: not started: $tool is missing (scripts/setup installs it)" >&2
    echo "unset CUPS_SERVER"
    exit 0
  fi
done

stop_server
rm -rf "$dir/etc" "$dir/spool" "$dir/state" "$dir/cache" "$dir/log"
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/state/certs" "$dir/cache" "$dir/log"
# Filters run as the user lp: they must reach the spooled files.
chmod 0755 "$dir"
chgrp -R lp "$dir/spool" "$dir/etc" 2>/dev/null || true
chmod 0710 "$dir/spool"
chmod 1777 "$dir/spool/tmp"

cat >"$dir/etc/cupsd.conf" <<EOF
Listen $sock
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

cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice No
EOF

/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
  >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$pidfile"
for _ in $(seq 100); do
  [[ -S "$sock" ]] && break
  sleep 0.1
done
if [[ ! -S "$sock" ]]; then
  echo "cups.sh: cupsd did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  stop_server
  exit 1
fi
export CUPS_SERVER="$sock"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
/usr/sbin/lpadmin -p LabelPDF -E -v cups-pdf:/ -P "$ppd"
/usr/sbin/cupsaccept LabelPDF 2>/dev/null || true
/usr/sbin/cupsenable LabelPDF 2>/dev/null || true
echo "export CUPS_SERVER=$sock"
