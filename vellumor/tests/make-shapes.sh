#!/usr/bin/env bash
# Makes EPS files and landscape documents with real producers into OUTDIR, for the tests of
# how pages are cropped and turned:  make-shapes.sh OUTDIR
#   groff.eps            groff -Tps, cut to its drawing by ps2eps (a box far from 0 0)
#   pdftops.eps          that EPS as a PDF of its box (ps2pdf -dEPSCrop), then pdftops -eps
#   hand.eps             a box at 100 200 without "%%Page:" comments, written here
#   enscript-landscape.ps  enscript -r (Landscape, drawn turned on a portrait sheet)
#   groff-landscape.ps   groff -P-l (the same)
#   pdftops-landscape.ps  the enscript one as a PDF, then pdftops (a landscape page size)
set -euo pipefail
out=${1:?usage: make-shapes.sh OUTDIR}
mkdir -p "$out"
cd "$out"

printf '.sp 3i\n.ce\nA line of text in a box\n.sp\n.ce\nand a second one below it\n' >box.ms
groff -Tps box.ms >box.ps
ps2eps -q -f box.ps >/dev/null 2>&1 || ps2eps -f box.ps >/dev/null
mv box.eps groff.eps
ps2pdf -dEPSCrop groff.eps box.pdf
pdftops -eps box.pdf pdftops.eps

cat >hand.eps <<'PS'
%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 100 200 300 250
%%EndComments
0.2 0.4 0.8 setrgbcolor 100 200 200 50 rectfill
1 setgray 110 210 20 20 rectfill
showpage
%%EOF
PS

for i in $(seq 1 40); do
  echo "Line $i of a landscape listing: wide enough to need the width of the sheet, $i."
done >lines.txt
enscript -q -r -p enscript-landscape.ps lines.txt
printf 'Title line of a landscape page\n.br\nand more text below it.\n' | groff -Tps -P-l >groff-landscape.ps
ps2pdf enscript-landscape.ps landscape.pdf
pdftops landscape.pdf pdftops-landscape.ps
