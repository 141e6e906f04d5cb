#!/bin/sh
# Runs the demo tour headless and copies three of its shots into docs/shots for the README:
# the traffic map after the assignment, the message density map and the received ALOHA traffic.
set -eu
cd "$(dirname "$0")/.."
qelt=${1:-build/bin/qelt}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
(cd "$data" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data" "$OLDPWD/$qelt" demo >/dev/null)
shots="$data/qelt/demo-shots"
mkdir -p docs/shots
for pair in "flowasg map:assignment" "msganal map:messages" "thranal map:aloha"; do
  header=${pair%%:*}
  name=${pair##*:}
  shot=$(grep -l "^$header\$" "$shots"/*.txt | sort | tail -n 1)
  [ -n "$shot" ] || { echo "no shot of $header" >&2; exit 1; }
  cp "${shot%.txt}.png" "docs/shots/$name.png"
  echo "docs/shots/$name.png <- $(basename "${shot%.txt}.png") ($header)"
done
