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
