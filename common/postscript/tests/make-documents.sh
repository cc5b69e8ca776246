#!/usr/bin/env bash
# Makes PostScript documents with real producers into OUTDIR, for the page index's tests:
#   make-documents.sh OUTDIR
# Each file is named after its producer. A producer that is not installed is left out (dvips
# is only used when it is there); the tests name what they expect. Takes a few seconds.
set -euo pipefail
out=${1:?usage: make-documents.sh OUTDIR}
mkdir -p "$out"
cd "$out"

# A text of three pages or so for the text formatters.
{
  for i in $(seq 1 150); do
    echo "Line $i of the harbour log: the tide rose $((i % 7)) feet, wind from the $(( i % 4 == 0 ? 1 : 0 ))west."
  done
} >text.txt

enscript -q -p enscript.ps text.txt

{
  echo ".TL"
  echo "Harbour log"
  for i in $(seq 1 70); do
    echo ".PP"
    echo "Entry $i. The tide rose and fell; the boats came in \\fBlate\\fP on the $i. day, and the"
    echo "harbour master wrote it all down in \\fIhis\\fP book, as every year before."
  done
} >text.ms
groff -Tps -ms text.ms >groff.ps

# From PDF: the groff document as a PDF, then back to PostScript through poppler, cairo and
# Ghostscript.
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o text.pdf groff.ps
pdftops text.pdf pdftops.ps
pdftocairo -ps text.pdf cairo.ps
pdf2ps text.pdf pdf2ps.ps
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ps2write -o ps2write.ps groff.ps

# ImageMagick: EPS level 2 and 3, with binary image data (read by its byte count). The
# distribution's security policy refuses the plain PS writers, which the EPS ones are not.
convert=$(command -v convert-im6.q16 || command -v convert || true)
if [ -n "$convert" ]; then
  "$convert" -size 90x60 gradient:navy-gold -compress rle eps2:imagemagick-eps2.eps
  "$convert" -size 90x60 gradient:navy-gold -compress zip eps3:imagemagick-eps3.eps
fi

if command -v dvips >/dev/null && command -v tex >/dev/null; then
  printf '\\hsize=4in \\vsize=3in Harbour log.\\vfill\\eject Second page.\\bye\n' >text.tex
  tex -interaction=batchmode text.tex >/dev/null && dvips -q -o dvips.ps text.dvi
fi

# A DOS EPS file: the 30-byte header, the PostScript section (an ImageMagick EPS) and a
# binary preview that is not PostScript.
if [ -f imagemagick-eps2.eps ]; then
  python3 - <<'PY'
import struct
ps = open("imagemagick-eps2.eps", "rb").read()
preview = bytes(range(256)) * 2 + b"\n%%Page: 9 9\n"
header = b"\xC5\xD0\xD3\xC6" + struct.pack("<IIIIII", 30, len(ps), 0, 0, 30 + len(ps),
                                           len(preview)) + b"\xFF\xFF"
open("dos-eps.eps", "wb").write(header + ps + preview)
PY
fi
rm -f text.txt text.ms text.pdf text.tex text.dvi text.log
