#!/usr/bin/env bash
# Makes the EPS fixtures of testdata/ with real producers. The files are committed; run this
# only to make them again (needs poppler-utils, libtasn1-doc, gnuplot-nox and python3):
#   collavo/tests/make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")/testdata"

# A page of a PDF from the system's documentation, as pdftops writes EPS: it leaves its own
# dictionary on the stack, which the job's clean-up lines must take off again.
pdftops -eps -f 1 -l 1 /usr/share/doc/libtasn1-doc/libtasn1.pdf manual-page1.eps

# A gnuplot plot with text, lines and a filled curve.
gnuplot <<'GP'
set terminal postscript eps enhanced color size 8cm,5cm font "Helvetica,10"
set output "gnuplot-sine.eps"
set title "sin(x)"
set grid
plot [-pi:pi] sin(x) with filledcurves y1=0 title "sin", cos(x) with lines lw 2 title "cos"
GP

# Binary image data read by length: 256 raw bytes (every value, CR, LF, FF and NUL among
# them) read by "readstring" right behind "image", as binary EPS producers write them.
python3 - <<'PY'
body = (b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 64 64\r\n%%EndComments\r\n"
        b"/picstr 16 string def\r\ngsave 64 64 scale\r\n"
        b"16 16 8 [16 0 0 16 0 0] {currentfile picstr readstring pop} image\n"
        + bytes(range(256)) +
        b"\ngrestore\r\n\r\n%%EOF\r\n")
open("binary-image.eps", "wb").write(body)
PY

# A DOS EPS file: a 30-byte binary header, the PostScript section (the gnuplot plot) and a
# preview section of binary bytes that is not PostScript.
python3 - <<'PY'
import struct
ps = open("gnuplot-sine.eps", "rb").read()
preview = bytes(range(256)) * 4 + b"%%BoundingBox: 1 2 3 4\r\n" + bytes(64)
header_len = 30
ps_off = header_len
tiff_off = ps_off + len(ps)
header = struct.pack("<4sIIIIIIH", b"\xC5\xD0\xD3\xC6", ps_off, len(ps), 0, 0,
                     tiff_off, len(preview), 0xFFFF)
open("dos-binary-header.eps", "wb").write(header + ps + preview)
PY
ls -l
