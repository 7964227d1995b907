#!/usr/bin/env bash
# A private MariaDB server for the tests: `mariadb.sh start DIR` installs a data folder in DIR,
# starts mariadbd on a Unix socket and on 127.0.0.1 at a free port, and writes what the tests read
# into DIR: `port`, `socket`, `user` and `password` (a random one, made at each start) of an
# account that logs in over TCP. `mariadb.sh stop DIR` shuts it down and removes the socket folder.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
me=$(id -un)

stop() {
  local sock pid
  sock=$(cat "$dir/socket" 2>/dev/null || true)
  pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
  if [[ -n "$sock" && -S "$sock" ]]; then
    mariadb-admin --no-defaults --socket="$sock" -uroot shutdown >/dev/null 2>&1 || true
  fi
  if [[ -n "$pid" ]]; then
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    # A server that ignored the shutdown request is ended by its own pid, nothing broader.
    kill -9 "$pid" 2>/dev/null || true
  fi
  if [[ -n "$sock" ]]; then
    rm -rf "$(dirname "$sock")"
  fi
  rm -f "$dir/socket" "$dir/port" "$dir/password" "$dir/user" "$dir/mariadbd.pid"
}

free_port() {
  /usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()'
}

start() {
  stop
  rm -rf "$dir/data"
  mkdir -p "$dir/data"
  # Unix socket paths are limited to about 107 bytes: keep the socket out of the build tree.
  local sockdir sock port password
  sockdir=$(mktemp -d -t mdb.XXXXXX)
  sock="$sockdir/mysqld.sock"
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$me" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
  port=$(free_port)
  # setsid and no inherited output: ctest waits for every process holding its pipes.
  setsid /usr/sbin/mariadbd --no-defaults --datadir="$dir/data" --user="$me" --socket="$sock" \
    --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mariadbd.pid" \
    --skip-name-resolve --local-infile=1 --log-error="$dir/error.log" \
    </dev/null >/dev/null 2>&1 &
  echo "$sock" >"$dir/socket"
  local ok=
  for _ in $(seq 1 300); do
    if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
      ok=1
      break
    fi
    sleep 0.1
  done
  if [[ -z "$ok" ]]; then
    echo "mariadbd did not answer; its log:" >&2
    tail -n 30 "$dir/error.log" >&2 || true
    exit 1
  fi
  password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(12))')
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER 'tester'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'tester'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE fixture CHARACTER SET utf8mb4;
CREATE TABLE fixture.labels (name VARCHAR(32), price DECIMAL(8,2)) CHARACTER SET utf8mb4;
INSERT INTO fixture.labels VALUES ('tea', 3.50), ('cup', 12.00);
SQL
  echo "$port" >"$dir/port"
  echo "tester" >"$dir/user"
  (umask 077 && echo "$password" >"$dir/password")
  echo "mariadb up: 127.0.0.1:$port, socket $sock"
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
