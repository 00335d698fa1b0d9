#!/usr/bin/env bash
# Tests the Windows package as a user gets it: unpacks ZIP into a folder of
# its own, makes a fresh Wine prefix there and runs kelpmill-cli.exe
# --version and a make from the unpacked folder. Writes the results as a
# GoogleTest-style report to REPORT, so they count with the other tests.
# Usage: test-package.sh ZIP VERSION REPORT
set -u
zip=$1
version=$2
report=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
name=$(basename "$zip" .zip)

work=$(mktemp -d "$(dirname "$zip")/package-test.XXXXXX")
cases=()
failures=0
# record NAME MESSAGE: a case that passed when MESSAGE is empty.
record() {
  local message=${2//&/&amp;}
  message=${message//</&lt;}
  if [ -z "$2" ]; then
    cases+=("<testcase name=\"$1\" classname=\"Package\"/>")
  else
    failures=$((failures + 1))
    cases+=("<testcase name=\"$1\" classname=\"Package\"><failure message=\"failed\">$message</failure></testcase>")
    echo "Package.$1 failed: $2" >&2
  fi
}

finish() {
  if [ -n "${WINEPREFIX:-}" ]; then kelpmill_stop_started; fi
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo "<testsuites tests=\"${#cases[@]}\" failures=\"$failures\"><testsuite name=\"Package\" tests=\"${#cases[@]}\" failures=\"$failures\">"
    printf '%s\n' "${cases[@]}"
    echo '</testsuite></testsuites>'
  } >"$report"
  rm -rf "$work"
  [ "$failures" -eq 0 ]
}
trap finish EXIT

listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip" 2>&1)
missing=""
for file in Kelpmill.exe kelpmill-cli.exe README.txt; do
  grep -qx "$name/$file" <<<"$listing" || missing+=" $file"
done
record HoldsBothProgramsAndTheReadme "${missing:+missing:$missing; the zip holds: $listing}"

(cd "$work" && cmake -E tar xf "$zip") || { record Unpacks "cmake -E tar xf failed"; exit 1; }
package="$work/$name"

# A prefix that has never seen Kelpmill; its server is stopped at the end.
export KELPMILL_WINEPREFIX="$work/wineprefix"
. "$here/wine-env.sh"
kelpmill_track_wineserver
kelpmill_wine_ready

# run OUTPUT ARGS...: a Windows program, its output through a file (Wine's
# helper processes keep inherited pipes open).
run() {
  local output=$1
  shift
  wine "$@" >"$output" 2>&1 </dev/null
}

status=0
run "$work/version.txt" "$package/kelpmill-cli.exe" --version || status=$?
said=$(tr -d '\r' <"$work/version.txt")
if [ $status -ne 0 ] || [ "$(head -n1 <<<"$said")" != "kelpmill-cli $version" ] || ! grep -q "zlib" <<<"$said"; then
  record VersionRunsFromAFreshPrefix "exit $status, said: $said"
else
  record VersionRunsFromAFreshPrefix ""
fi

mkdir -p "$work/tones"
cp "$root/tests/data/bmp/valid/8bit-clrused16.bmp" "$work/tones/dots.bmp"
status=0
(cd "$work/tones" && run "$work/make.txt" "$package/kelpmill-cli.exe" make dots.bmp --thumbnail auto --info package) || status=$?
said=$(tr -d '\r' <"$work/make.txt")
if [ $status -ne 0 ] || [ "$said" != "dots.tdt" ] || [ "$(head -c 8 "$work/tones/dots.tdt" 2>/dev/null)" != "ToneData" ]; then
  record MakeRunsFromAFreshPrefix "exit $status, said: $said"
else
  record MakeRunsFromAFreshPrefix ""
fi

# A batch in worker processes: one failing input, the others made, the
# same bytes with one job as with two.
cp "$root/tests/data/bmp/valid/8bit-clrused300.bmp" "$work/tones/more.bmp"
printf 'GIF89a' >"$work/tones/broken.bmp"
problem=""
for jobs in 1 2; do
  mkdir -p "$work/tones/jobs$jobs"
  status=0
  (cd "$work/tones" && run "$work/batch$jobs.txt" "$package/kelpmill-cli.exe" make dots.bmp broken.bmp more.bmp \
    -d "jobs$jobs" --expression screen --lines 60 --jobs $jobs) || status=$?
  said=$(tr -d '\r' <"$work/batch$jobs.txt")
  [ $status -eq 1 ] || problem+=" --jobs $jobs exit $status;"
  grep -q "broken.bmp: .*GIF" <<<"$said" || problem+=" --jobs $jobs did not name the GIF: $said;"
  for made in dots more; do
    [ -f "$work/tones/jobs$jobs/$made.tdt" ] || problem+=" --jobs $jobs made no $made.tdt;"
  done
done
for made in dots more; do
  cmp -s "$work/tones/jobs1/$made.tdt" "$work/tones/jobs2/$made.tdt" || problem+=" $made.tdt differs;"
done
record BatchWithTwoJobsMakesTheSameFiles "$problem"
