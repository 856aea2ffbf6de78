#!/bin/sh
# A stand-in for the music-recognition engine, for tests: it takes the
# arguments the scan import window gives an engine, reports progress as an
# engine does and writes the recognition output beside it in this folder.
#
#   stub_engine.sh --input PICTURE --output OUTPUT [options...]
#
# SCAN_STUB_MODE in the environment changes what it does:
#   fail    reports an error and writes nothing
#   slow    waits long between progress reports (for Abort)
#   silent  ends without writing the output
here=$(dirname "$0")
input=
output=
while [ $# -gt 0 ]; do
  case "$1" in
    --input) input=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    *) shift ;;
  esac
done
if [ -z "$input" ] || [ ! -f "$input" ]; then
  echo "ERROR 3 The page picture cannot be read."
  exit 1
fi
case "$SCAN_STUB_MODE" in
  fail) echo "PROGRESS 10"; echo "ERROR 7 No staves were found on the page."; exit 2 ;;
esac
for step in 10 40 70; do
  echo "PROGRESS $step"
  if [ "$SCAN_STUB_MODE" = slow ]; then sleep 30; fi
done
if [ "$SCAN_STUB_MODE" != silent ]; then
  cp "$here/OMRout.mro" "$output" || exit 1
fi
echo "PROGRESS 100"
exit 0
