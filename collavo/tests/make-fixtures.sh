#!/usr/bin/env bash
# Makes the EPS fixtures of testdata/ with real producers. The files are committed; run this
# only to make them again (needs poppler-utils, libtasn1-doc, gnuplot-nox, groff, ps2eps,
# ghostscript, imagemagick and python3):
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

# gnuplot's cairo terminal: a figure whose bounding box does not start at 0 0 either.
gnuplot <<'GP'
set terminal epscairo size 6cm,4cm font "Sans,8"
set output "gnuplot-cairo.eps"
set title "cos(x)"
plot [-pi:pi] cos(x) with lines lw 2 title "cos"
GP

# groff, made an EPS file by ps2eps (a tight bounding box high up on the page) and by
# Ghostscript's eps2write. eps2write defines its subset of Times-Bold (only the letters it
# needs) as "/Times-Bold" in global VM, where a job's restore cannot take it back.
printf '.ft B\nTeil 2\n' | groff -Tps > groff.ps
ps2eps -q -f groff.ps  # writes groff.eps
mv groff.eps groff-ps2eps.eps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile=groff-eps2write.eps groff.ps
rm groff.ps

# The same EPS file with only CR line ends, as old Macintosh programs wrote them.
tr '\n' '\r' < gnuplot-sine.eps > cr-only.eps

# Its bounding box given in the trailer, "(atend)".
python3 - <<'PY'
lines = open("groff-ps2eps.eps", "rb").read().split(b"\n")
box = [l for l in lines if l.startswith(b"%%BoundingBox:")][0]
lines = [b"%%BoundingBox: (atend)" if l == box else l for l in lines]
eof = max(i for i, l in enumerate(lines) if l.startswith(b"%%EOF"))
lines[eof:eof] = [b"%%Trailer", box]
open("atend.eps", "wb").write(b"\n".join(lines))
PY

# Only "%%HiResBoundingBox:" (the integer box line taken out of the eps2write file).
grep -av '^%%BoundingBox:' groff-eps2write.eps > hires-only.eps

# ImageMagick's EPS level 2 and 3 writers, which put the image data into a
# "%%BeginData: n Binary Bytes" section. The pixels are chosen so that the raw data holds
# the bytes 00 0a 25 25 80 0d 25 21: a line end followed by "%%" and by "%!".
python3 - <<'PY'
w, h = 64, 8
row = bytes([0xff, 0xff, 0x00, 0x0a, 0x25, 0x25, 0x80, 0x0d, 0x25, 0x21, 0x00, 0x00]) * (w // 4)
open("seq.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + row * h)
PY
convert-im6.q16 seq.ppm eps2:imagemagick-eps2.eps
convert-im6.q16 seq.ppm eps3:imagemagick-eps3.eps
rm seq.ppm

# A DOS EPS file with a real TIFF preview (ImageMagick's picture of the same figure), its
# PostScript section the ps2eps file.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -dEPSCrop -sOutputFile=preview.png groff-ps2eps.eps
convert-im6.q16 preview.png tiff:preview.tif
python3 - <<'PY'
import struct
ps = open("groff-ps2eps.eps", "rb").read()
tiff = open("preview.tif", "rb").read()
header = struct.pack("<4sIIIIIIH", b"\xC5\xD0\xD3\xC6", 30, len(ps), 0, 0, 30 + len(ps),
                     len(tiff), 0xFFFF)
open("dos-tiff-preview.eps", "wb").write(header + ps + tiff)
PY
rm preview.png preview.tif
ls -l
