"""Reads a window's pixels straight from the X server, as the screen shows
them.

    screen = Screen(session.env["DISPLAY"])
    screen.pixel(window, x, y)                  # 0xRRGGBB
    screen.region(window, x, y, width, height)  # rows of (r, g, b)
"""

from Xlib import X
from Xlib.display import Display
from Xlib.error import XError


class Screen:
    """Reads pixels of a window straight from the X server."""

    def __init__(self, display):
        self._x = Display(display)
        info = self._x.display.info
        self._order = "little" if info.image_byte_order == X.LSBFirst else "big"
        self._formats = {f.depth: f for f in info.pixmap_formats}

    def _image(self, window, x, y, width, height):
        """The window's rectangle as the X server sends it, or None where it
        cannot (a window unmapped or gone meanwhile)."""
        try:
            return self._x.create_resource_object("window", int(window)).get_image(
                x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        except XError:
            return None

    def pixel(self, window, x, y):
        """The colour at (x, y) in the window, as 0xRRGGBB."""
        image = self._image(window, x, y, 1, 1)
        if image is None:
            return None
        size = self._formats[image.depth].bits_per_pixel // 8
        return int.from_bytes(image.data[:size], self._order) & 0xFFFFFF

    def raw(self, window, x, y, width, height):
        """A rectangle of the window as the X server holds it: its bytes, four
        a pixel (blue, green, red, unused), and the length of a row."""
        image = self._image(window, x, y, width, height)
        if image is None:
            return None, 0
        form = self._formats[image.depth]
        if form.bits_per_pixel != 32 or self._order != "little":
            raise RuntimeError(f"{form.bits_per_pixel} bits a pixel, {self._order}-endian: "
                               "a 24-bit screen, its bytes from the lowest, is needed")
        # Each row is padded to the format's scanline unit.
        pad = form.scanline_pad
        stride = (width * form.bits_per_pixel + pad - 1) // pad * pad // 8
        return bytes(image.data), stride

    def region(self, window, x, y, width, height, step=1):
        """The pixels of a rectangle of the window, as rows of (r, g, b),
        every `step`th pixel of every `step`th row."""
        data, stride = self.raw(window, x, y, width, height)
        if data is None:
            return None
        rows = []
        for row in range(0, height, step):
            line = data[row * stride:row * stride + 4 * width]
            rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4 * step)])
        return rows

    def close(self):
        self._x.close()
