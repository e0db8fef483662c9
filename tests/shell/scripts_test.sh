#!/usr/bin/env bash
# The README's commands, with cmake, ctest and the package tools replaced by recorders: scripts/run
# builds the shell without turning the tests off, scripts/test turns them on whatever the cache
# held and has ctest fail a run that finds no test; both pass their arguments on.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/src/shell"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" > "$work/bin/$tool"
done
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "encomenda $*" >> "%s/calls"\n' "$work" > "$work/build/src/shell/encomenda"
chmod +x "$work/bin/"* "$work/build/src/shell/encomenda"

fail() { echo "FAIL: $*"; cat "$work/calls"; exit 1; }
run() { : > "$work/calls"; PATH="$work/bin:$PATH" BUILD_DIR="$work/build" "$root/scripts/$1" "${@:2}" > /dev/null; }

run run --tela ""
grep -q -- '-DENCOMENDA_TESTS=OFF' "$work/calls" && fail "scripts/run turns the tests off"
grep -q '^cmake --build .*--target encomenda' "$work/calls" || fail "scripts/run does not build the shell"
grep -q '^cmake -S .*--log-level=WARNING' "$work/calls" || fail "scripts/run's configure step lists what it found"
grep -qx 'encomenda --tela ' "$work/calls" || fail "scripts/run does not start the shell with its arguments"

run test -R Login
grep -q '^cmake -S .*-DENCOMENDA_TESTS=ON' "$work/calls" || fail "scripts/test does not turn the tests on"
grep -q '^cmake --build .*--target' "$work/calls" && fail "scripts/test builds only some targets"
grep -q '^ctest .*--no-tests=error.* -R Login$' "$work/calls" || fail "scripts/test lets a run without tests pass"
echo "scripts: ok"
