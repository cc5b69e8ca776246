#!/usr/bin/env bash
# Regenerates the PostScript fixtures from their sources with the real producers. The
# results are committed, so the tests never depend on these tools' versions; run this only
# to change a fixture, then regenerate the golden jobs (UPDATE_GOLDEN=1, see job_golden_test).
set -euo pipefail
cd "$(dirname "$0")"
# harbour.ps: a three-page manual page.
groff -Tps -man -dpaper=a4 -P-pa4 harbour.7 > harbour.ps
# tides.ps: three pages of plain text.
enscript -q -M A4 -t "Tide table" -b "Tide table" -o tides.ps tides.txt
# logbook.ps: three pages, each with an embedded EPS picture that brings its own
# %%Trailer and %%EOF between %%BeginDocument and %%EndDocument.
pdf=$(mktemp --suffix=.pdf)
trap 'rm -f "$pdf"' EXIT
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dDEVICEWIDTHPOINTS=100 \
   -dDEVICEHEIGHTPOINTS=100 -o "$pdf" anchor.ps
pdftops -eps "$pdf" anchor.eps
groff -Tps -ms -dpaper=a4 -P-pa4 logbook.ms > logbook.ps
# harbour-pdf.ps: the manual page as a Letter-sized PDF converted back to PostScript, as
# PDF viewers and converters produce it: it defines its own "cm", asks for its paper size on
# every page and leaves operands on the stack.
groff -Tpdf -man -dpaper=letter -P-pletter harbour.7 > "$pdf"
pdftops -noembt1 -noembtt "$pdf" harbour-pdf.ps
# harbour-pdf2ps.ps: the manual page as an A4 PDF converted back by pdf2ps, whose streams
# are read by length: one byte more or less on any line breaks the document.
groff -Tpdf -man -dpaper=a4 -P-pa4 harbour.7 > "$pdf"
pdf2ps "$pdf" harbour-pdf2ps.ps
# chart-page.ps: three pages, the second embedding a picture that eps2write wrote with
# binary compressed data (CR, LF, FF and NUL bytes inside its stream).
eps=$(mktemp --suffix=.eps)
trap 'rm -f "$pdf" "$eps"' EXIT
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=eps2write -dCompressPages=true \
   -dASCII85EncodePages=false -o "$eps" chart.ps
{
  printf '%%!PS-Adobe-3.0\n%%%%Pages: 3\n%%%%EndComments\n'
  printf '/Times-Roman findfont 24 scalefont setfont\n'
  printf '%%%%Page: 1 1\n72 720 moveto (Tides, week 1) show showpage\n'
  printf '%%%%Page: 2 2\n72 720 moveto (The chart) show\n'
  printf 'save 100 400 translate 3 3 scale /showpage {} def\n%%%%BeginDocument: chart.eps\n'
  cat "$eps"
  printf '%%%%EndDocument\nrestore showpage\n'
  printf '%%%%Page: 3 3\n72 720 moveto (Tides, week 2) show showpage\n%%%%Trailer\n%%%%EOF\n'
} > chart-page.ps
