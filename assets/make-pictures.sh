#!/usr/bin/env bash
# Regenerates the game's GIF pictures and the desktop icon PNGs from the
# hand-written SVG sources in this folder, then checks every result.
#
# Needs these Debian packages (a normal build needs none of them, because the
# generated GIFs and PNGs are kept in the repository):
#   librsvg2-bin   (rsvg-convert: SVG -> RGBA PNG)
#   imagemagick    (convert: alpha threshold and colour reduction)
#   gifsicle       (gifsicle --info: second, independent look at each GIF)
#   python3        (writes the GIF bytes and reads them back for the checks)
#
# Usage: bash assets/make-pictures.sh        (from any directory)
#
# Each GIF is written so that:
#   - it is GIF89a with a single, non-interlaced frame of the full canvas;
#   - its global colour table has exactly 256 entries;
#   - index 0 is the transparent colour (Graphic Control Extension), and it
#     covers the whole background, including the four corners;
#   - transparency is 1-bit: alpha is thresholded at 50%, and the colour of
#     every kept edge pixel is the drawing's own (dark outline) colour, never
#     a blend with a matte, so nothing glows around the figure on any
#     background.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
app_id="io.github.trovalavilp.TrovaLaVilp"

for tool in rsvg-convert convert gifsicle python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make-pictures: '$tool' is missing (see the package list at the top of this script)" >&2
        exit 1
    }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name  width  height  max-bytes
pictures=(
    "prize           146 142  20000"
    "searcher        704 802 128000"
    "searcher-prize  730 682 162000"
    "bird-right      577 411  69000"
    "bird-right-down 577 411  69000"
    "bird-left       680 462  76000"
    "bird-left-down  680 462  76000"
)

# The GIF writer and reader.  "write" turns a raw RGBA dump (already
# thresholded and reduced to at most 255 colours) into a GIF; "check" reads a
# GIF back byte by byte, decodes it and fails on any broken rule.
gif_tool="$work/gif_tool.py"
cat >"$gif_tool" <<'PY'
import struct
import sys

# An opaque pixel that touches the transparent background must be at most
# this bright (0..255 luma): the outlines are dark, so a lighter edge pixel
# means a fringe of fill or matte colour leaked out.
EDGE_MAX_LUMA = 110
# Share of edge pixels allowed above that (thin light highlights that touch
# the silhouette on purpose would otherwise fail).
EDGE_ALLOWED_LIGHT = 0.01


def fail(msg):
    sys.stderr.write("make-pictures: " + msg + "\n")
    sys.exit(1)


def lzw_encode(indices, min_code_size=8):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buf = 0
    bit_len = 0

    def emit(code, width):
        nonlocal bit_buf, bit_len
        bit_buf |= code << bit_len
        bit_len += width
        while bit_len >= 8:
            out.append(bit_buf & 0xFF)
            bit_buf >>= 8
            bit_len -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix << 8) | k
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table.clear()
            width = min_code_size + 1
            next_code = end + 1
        prefix = k
    emit(prefix, width)
    emit(end, width)
    if bit_len:
        out.append(bit_buf & 0xFF)
    return bytes(out)


def lzw_decode(data, min_code_size, count):
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    out = bytearray()
    prev = None
    bit_buf = 0
    bit_len = 0
    pos = 0
    while True:
        while bit_len < width:
            if pos >= len(data):
                fail("image data ends before the end code")
            bit_buf |= data[pos] << bit_len
            pos += 1
            bit_len += 8
        code = bit_buf & ((1 << width) - 1)
        bit_buf >>= width
        bit_len -= width
        if code == clear:
            width = min_code_size + 1
            table = table[: end + 1]
            prev = None
            continue
        if code == end:
            break
        if code < len(table):
            entry = table[code]
            if prev is not None:
                table.append(prev + entry[:1])
        elif code == len(table) and prev is not None:
            entry = prev + prev[:1]
            table.append(entry)
        else:
            fail("bad LZW code %d" % code)
        out += entry
        prev = entry
        if len(table) == (1 << width) and width < 12:
            width += 1
    if len(out) != count:
        fail("image holds %d pixels, expected %d" % (len(out), count))
    return bytes(out)


def write(raw_path, w, h, gif_path):
    raw = open(raw_path, "rb").read()
    if len(raw) != w * h * 4:
        fail("%s: %d bytes of RGBA, expected %d" % (raw_path, len(raw), w * h * 4))
    palette = [(0, 0, 0)]  # index 0: transparent
    lookup = {}
    indices = bytearray(w * h)
    for i in range(w * h):
        r, g, b, a = raw[4 * i : 4 * i + 4]
        if a < 128:
            continue
        rgb = (r, g, b)
        idx = lookup.get(rgb)
        if idx is None:
            idx = len(palette)
            if idx > 255:
                fail("%s: more than 255 opaque colours" % raw_path)
            palette.append(rgb)
            lookup[rgb] = idx
        indices[i] = idx
    palette += [(0, 0, 0)] * (256 - len(palette))
    out = bytearray(b"GIF89a")
    # logical screen: global table present, 8-bit colour resolution, 256 entries
    out += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    for rgb in palette:
        out += bytes(rgb)
    # graphic control extension: no disposal, transparent index 0
    out += bytes([0x21, 0xF9, 0x04, 0x01, 0, 0, 0, 0])
    # image descriptor: full canvas, no local table, not interlaced
    out += bytes([0x2C]) + struct.pack("<HHHHB", 0, 0, w, h, 0)
    out.append(8)
    data = lzw_encode(bytes(indices))
    for i in range(0, len(data), 255):
        chunk = data[i : i + 255]
        out.append(len(chunk))
        out += chunk
    out += bytes([0, 0x3B])
    open(gif_path, "wb").write(bytes(out))


def check(gif_path, w, h, max_bytes):
    data = open(gif_path, "rb").read()
    name = gif_path

    def need(cond, msg):
        if not cond:
            fail("%s: %s" % (name, msg))

    need(len(data) <= max_bytes, "%d bytes, the limit is %d" % (len(data), max_bytes))
    need(data[:6] == b"GIF89a", "header is %r, not GIF89a" % data[:6])
    sw, sh, packed, _bg, _aspect = struct.unpack("<HHBBB", data[6:13])
    need((sw, sh) == (w, h), "canvas is %dx%d, expected %dx%d" % (sw, sh, w, h))
    need(packed & 0x80, "no global colour table")
    need(packed & 0x07 == 7, "global colour table has %d entries, not 256" % (2 << (packed & 7)))
    pos = 13 + 3 * 256
    palette = [tuple(data[pos - 768 + 3 * i : pos - 768 + 3 * i + 3]) for i in range(256)]
    transparent = None
    frames = []
    while True:
        need(pos < len(data), "file ends without a trailer")
        kind = data[pos]
        if kind == 0x3B:
            break
        if kind == 0x21:
            label = data[pos + 1]
            pos += 2
            if label == 0xF9:
                need(data[pos] == 4, "graphic control extension of odd size")
                if data[pos + 1] & 0x01:
                    transparent = data[pos + 4]
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
            continue
        need(kind == 0x2C, "unknown block 0x%02x at byte %d" % (kind, pos))
        x, y, fw, fh, fpacked = struct.unpack("<HHHHB", data[pos + 1 : pos + 10])
        need((x, y, fw, fh) == (0, 0, w, h), "frame is %dx%d at %d,%d, not the full canvas" % (fw, fh, x, y))
        need(not fpacked & 0x40, "frame is interlaced")
        need(not fpacked & 0x80, "frame has a local colour table")
        pos += 10
        min_code = data[pos]
        pos += 1
        lzw = bytearray()
        while data[pos]:
            lzw += data[pos + 1 : pos + 1 + data[pos]]
            pos += data[pos] + 1
        pos += 1
        frames.append(lzw_decode(bytes(lzw), min_code, w * h))
    need(len(frames) == 1, "%d frames, expected exactly one" % len(frames))
    need(transparent is not None, "no transparent colour index")
    px = frames[0]
    corners = [px[0], px[w - 1], px[(h - 1) * w], px[h * w - 1]]
    need(all(c == transparent for c in corners), "a corner pixel is not transparent")
    opaque = sum(1 for c in px if c != transparent)
    need(opaque > w * h // 10, "almost nothing is drawn (%d opaque pixels)" % opaque)
    # Edge pixels: opaque pixels with a transparent 4-neighbour (or on the border).
    edges = light = 0
    worst = None
    for yy in range(h):
        row = yy * w
        for xx in range(w):
            c = px[row + xx]
            if c == transparent:
                continue
            if (
                xx == 0 or yy == 0 or xx == w - 1 or yy == h - 1
                or px[row + xx - 1] == transparent or px[row + xx + 1] == transparent
                or px[row - w + xx] == transparent or px[row + w + xx] == transparent
            ):
                edges += 1
                r, g, b = palette[c]
                luma = (299 * r + 587 * g + 114 * b) // 1000
                if luma > EDGE_MAX_LUMA:
                    light += 1
                    worst = (xx, yy, (r, g, b))
    need(edges > 0, "no edge pixels")
    need(
        light <= EDGE_ALLOWED_LIGHT * edges,
        "%d of %d edge pixels are light (a fringe), e.g. %r" % (light, edges, worst),
    )
    print("%-28s %4dx%-4d %7d bytes (limit %d), 256 colours, 1 frame, transparent %d, light edge pixels %d/%d"
          % (gif_path.split("/")[-1], w, h, len(data), max_bytes, transparent, light, edges))


def check_png(png_path, size):
    data = open(png_path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s: not a PNG" % png_path)
    pw, ph, depth, ctype = struct.unpack(">IIBB", data[16:26])
    if (pw, ph) != (size, size):
        fail("%s: %dx%d, expected %dx%d" % (png_path, pw, ph, size, size))
    if ctype not in (4, 6):
        fail("%s: no alpha channel (colour type %d)" % (png_path, ctype))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif cmd == "check":
        check(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif cmd == "check-png":
        check_png(sys.argv[2], int(sys.argv[3]))
    else:
        fail("unknown command " + cmd)
PY

for entry in "${pictures[@]}"; do
    read -r name w h max <<<"$entry"
    svg="$here/$name.svg"
    gif="$here/$name.gif"
    rsvg-convert --width "$w" --height "$h" --format png --output "$work/$name.png" "$svg"
    # 1-bit alpha at 50%, then at most 255 flat colours without dithering.
    # rsvg-convert writes un-premultiplied colour, so a kept half-covered edge
    # pixel already has the outline's own colour.
    convert "$work/$name.png" -alpha set \
        -channel A -threshold 50% +channel \
        +dither -colors 255 \
        -depth 8 "rgba:$work/$name.rgba"
    python3 "$gif_tool" write "$work/$name.rgba" "$w" "$h" "$gif"
done

echo "Checking the GIFs:"
status=0
for entry in "${pictures[@]}"; do
    read -r name w h max <<<"$entry"
    gif="$here/$name.gif"
    python3 "$gif_tool" check "$gif" "$w" "$h" "$max" || status=1
    info="$(gifsicle --info "$gif")"
    grep -q "logical screen ${w}x${h}" <<<"$info" || { echo "make-pictures: gifsicle sees another canvas size in $gif" >&2; status=1; }
    grep -q "global color table \[256\]" <<<"$info" || { echo "make-pictures: gifsicle sees no 256-entry global colour table in $gif" >&2; status=1; }
    grep -q " 1 image" <<<"$info" || { echo "make-pictures: gifsicle sees more than one image in $gif" >&2; status=1; }
    grep -q "transparent" <<<"$info" || { echo "make-pictures: gifsicle sees no transparent colour in $gif" >&2; status=1; }
    if grep -q "interlaced" <<<"$info"; then echo "make-pictures: $gif is interlaced" >&2; status=1; fi
done

echo "Rendering the desktop icon:"
icons="$root/packaging/icons/hicolor"
for n in 16 22 32 48 64 128 256 512; do
    dir="$icons/${n}x${n}/apps"
    mkdir -p "$dir"
    rsvg-convert --width "$n" --height "$n" --format png --output "$dir/$app_id.png" "$here/icon.svg"
    python3 "$gif_tool" check-png "$dir/$app_id.png" "$n" || status=1
    corner="$(convert "$dir/$app_id.png" -format '%[fx:p{0,0}.a+p{w-1,0}.a+p{0,h-1}.a+p{w-1,h-1}.a]' info:)"
    [ "$corner" = "0" ] || { echo "make-pictures: icon ${n}x${n} has an opaque corner" >&2; status=1; }
done
mkdir -p "$icons/scalable/apps"
cp "$here/icon.svg" "$icons/scalable/apps/$app_id.svg"
echo "  $icons/{16..512}/apps/$app_id.png and scalable/apps/$app_id.svg"

if [ "$status" -ne 0 ]; then
    echo "make-pictures: FAILED, see the messages above" >&2
    exit 1
fi
echo "make-pictures: all pictures written and checked"
