#!/usr/bin/env bash
# Runs every fuzzer of BUILD_DIR for SECONDS each (corpora kept in BUILD_DIR/fuzz/corpus,
# a crashing input is left in BUILD_DIR/fuzz as crash-*):
#   fuzz/run.sh BUILD_DIR SECONDS [FUZZER...]
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS [FUZZER...]}" && pwd)
seconds=${2:-30}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
testdata=$here/../dorrith/tests/testdata
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(fuzz_line_reader fuzz_profile_file fuzz_write_job
                                     fuzz_settings fuzz_command_line fuzz_file_mask
                                     fuzz_eps_header fuzz_load_sheet fuzz_render_protocol
                                     fuzz_page_index)

# Seeds for an empty corpus: inputs that reach the interesting places at once.
seed() {
  local fuzzer=$1 corpus=$2 a1023
  a1023=$(head -c 1023 /dev/zero | tr '\0' a)
  case $fuzzer in
    fuzz_line_reader)
      # A CR at byte 1024 with its LF at 1025, line ends as byte 1024 and 2048, a long line
      # over three blocks. The first byte is the mix mask.
      printf '\000%s\r\nB\r\n' "$a1023" >"$corpus/seed-cr-lf-at-1024"
      printf '\000%s\n%s\r' "$a1023" "$a1023$a1023" >"$corpus/seed-ends-at-blocks"
      printf '\125%s\f\000x\r\r\n\n' "$a1023$a1023$a1023" >"$corpus/seed-long-mixed" ;;
    fuzz_profile_file)
      printf 'x\r\n[Config]\r\nA = 1 \r\nfuzzkey=old\r\n[History]\nHistory0=a\n' \
        >"$corpus/seed-settings" ;;
    fuzz_write_job)
      # The first byte chooses the layout (bit 0) and the duplex request (bit 1).
      for f in tides.ps logbook.ps chart-page.ps; do
        { printf '\001'; head -c 12000 "$testdata/$f"; } >"$corpus/seed-two-up-$f"
        { printf '\000'; head -c 12000 "$testdata/$f"; } >"$corpus/seed-straight-$f"
      done
      printf '\001pro\r%%%%Page: 1 1\r\np1\r%%%%Page: 2 2\np2\n%%%%BeginDocument: x\n%%%%EOF\n%%%%EndDocument\n%%%%Trailer\nt\n%%%%EOF\nx' \
        >"$corpus/seed-comments" ;;
    fuzz_settings)
      {
        printf '; Einstellungen\r\n[Config]\r\nLayout=1 ; zwei\r\nDuplex=1\r\nPrinter=0\r\n'
        printf 'PrintFile=KVD.PS\r\nPaperHeight=  29,6\r\nPaperWidth=21.0\r\n\r\n'
        for s in Directories Files Other; do
          printf '[%s]\r\n' "$s"
          for i in $(seq 0 40); do printf 'History%d=/home/ute/texte/%d/*.ps;*.eps\r\n' "$i" "$i"; done
          printf 'Key=value %s\r\n\r\n' "$s"
        done
      } >"$corpus/seed-large-settings" ;;
    fuzz_command_line)
      printf 'lp -d "laser jet" -o raw a\\\\"b c\\\\\\"d "x""y"\000[Ports]\nLPT1=|lp -d x\nLPT2=/dev/null\nlpt3 = |"my printer" -q\n' \
        >"$corpus/seed-ports" ;;
    fuzz_file_mask)
      printf 'report.ps\000*.ps' >"$corpus/seed-ext"
      printf 'noext\000*.*' >"$corpus/seed-no-point"
      printf 'aXbYc.tar.gz\000a*b?c*.*' >"$corpus/seed-stars" ;;
    fuzz_eps_header)
      cp "$here/../collavo/tests/testdata/binary-image.eps" "$corpus/seed-binary-image"
      head -c 6000 "$here/../collavo/tests/testdata/dos-binary-header.eps" >"$corpus/seed-dos-header"
      printf '%%!PS\r\n%%%%BoundingBox:  10 -20 30 (atend)\n%%%%EOF' >"$corpus/seed-bbox" ;;
    fuzz_page_index)
      # The first byte chooses the letter case option.
      for f in tides.ps chart-page.ps harbour-pdf2ps.ps; do
        { printf '\000'; head -c 20000 "$testdata/$f"; } >"$corpus/seed-$f"
      done
      { printf '\000'; head -c 20000 "$here/../collavo/tests/testdata/dos-binary-header.eps"; } \
        >"$corpus/seed-dos-header"
      printf '\001%%!PS\r%%%%Pages: (atend)\n%%%%EndComments\n%%%%BeginProlog\n%%%%EndProlog\n%%%%BeginSetup\n%%%%EndSetup\n%%%%page: 1 1\n%%%%BeginData: 3 Hex Lines\n%%%%Page: 9 9\r\n\n\n%%%%BeginBinary: 5\r\n%%%%EOF\n%%%%Page: 2 2\n%%%%BeginDocument: a\n%%%%BeginDocument: b\n%%%%EOF\n%%%%EndDocument\n%%%%EOF\n%%%%Page: 3 3\n%%%%Trailer\n%%%%Pages: 3\n%%%%EOF\nx' \
        >"$corpus/seed-comments" ;;
    fuzz_load_sheet)
      printf '[Global]\nCount=3\nLandscape=1\nPaperWidth=21,0\n[Frame01]\nName=a.eps\nBBox=1\nXOrigin=1.5\n[Frame03]\nName=x\nBBox=2\nFontType=0x3\nFontStyle=9\n' \
        >"$corpus/seed-sheet" ;;
    fuzz_render_protocol)
      # Pieces of 1, 5 and 3 bytes; a message, an empty one, one cut short.
      printf '\002\000\004\002O\005\000\000\000helloQ\000\000\000\000X\020\000\000\000\002\000' \
        >"$corpus/seed-three-messages" ;;
  esac
}

# The fuzzers write their scratch files into a folder of their own inside TMPDIR, removed after
# each: in memory where possible, since every settings write syncs the disk.
scratch_root=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; fi
scratch=""
trap 'if [ -n "$scratch" ]; then rm -rf "$scratch"; fi' EXIT

status=0
for fuzzer in "${fuzzers[@]}"; do
  bin=$build/fuzz/$fuzzer
  [ -x "$bin" ] || { echo "missing $bin (configure with -DSUITE_FUZZ=ON under clang)" >&2; exit 1; }
  corpus=$build/fuzz/corpus/$fuzzer
  log=$build/fuzz/$fuzzer.log
  mkdir -p "$corpus"
  [ -n "$(ls -A "$corpus")" ] || seed "$fuzzer" "$corpus"
  max_len=8192 len_control=100
  case $fuzzer in
    fuzz_write_job) max_len=16384 ;;
    # Settings of real size at once, not only a few hundred bytes grown slowly.
    fuzz_settings) max_len=65536 len_control=0 ;;
    fuzz_file_mask) max_len=400 ;;
    fuzz_eps_header) max_len=70000 ;;  # across the 64 KiB read block of the EPS reader
    fuzz_page_index) max_len=20000 ;;
  esac
  echo "== $fuzzer, $seconds s"
  scratch=$(mktemp -d "$scratch_root/fuzz-run.XXXXXX")
  (cd "$build/fuzz" && TMPDIR=$scratch "$bin" -max_total_time="$seconds" -max_len=$max_len -len_control=$len_control -timeout=10 \
     -print_final_stats=1 "$corpus" >"$log" 2>&1)
  rc=$?
  rm -rf "$scratch"
  scratch=""
  if [ $rc -eq 0 ]; then
    grep -E "stat::number_of_executed_units|DONE" "$log" | tail -2
  else
    status=1
    echo "FAILED ($rc), see $log:"
    tail -40 "$log"
  fi
done
exit $status
