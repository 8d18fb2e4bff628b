#!/bin/sh
# The example program on a full disk: its PDS product goes to a file
# system too small for it (a tmpfs of 64 KiB in a mount namespace of the
# test's own), and the program must fail with the I/O error and leave no
# part of the product behind, where it once reported success over a cut
# file. Skipped (77) where no mount namespace can be made.
#   ExampleOnFullDisk.sh <build folder> <work folder> <example program>
set -u
build=$1
work=$2
example=$3

rm -rf "$work"
mkdir -p "$work/run/small"
if ! cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi
if ! unshare -m true 2> /dev/null; then
  echo "No mount namespace can be made here: skipped"
  exit 77
fi

cd "$work/run" || exit 1
unshare -m sh -c '
  mount -t tmpfs -o size=64k tmpfs small || exit 77
  TAVIROOT="$1" "$2" RESOLUTION=1000 PDS=small/framer_map.img > output.txt 2>&1
  echo $? > status
  ls small > left' sh "$work/prefix" "$example"
mounted=$?
if [ "$mounted" -eq 77 ]; then
  echo "No tmpfs can be mounted here: skipped"
  exit 77
fi

status=$(cat status)
if [ "$status" -ne 4 ]; then
  echo "The example ended with [$status], not with the I/O error [4]:"
  cat output.txt
  exit 1
fi
if [ -s left ]; then
  echo "The full file system still holds: $(cat left)"
  exit 1
fi
if ! grep -q "Unable to write the exported image" output.txt; then
  echo "The example did not report the write that failed:"
  cat output.txt
  exit 1
fi
rm -rf "$work"
