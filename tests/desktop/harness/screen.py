"""Reads a window's pixels straight from the X server, as the screen shows
them.

    screen = Screen(session.env["DISPLAY"])
    screen.pixel(window, x, y)                  # 0xRRGGBB
    screen.region(window, x, y, width, height)  # rows of (r, g, b)
"""

import ctypes


class _XImage(ctypes.Structure):
    """The start of Xlib's XImage, as far as reading its pixels needs."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.c_void_p)]


class Screen:
    """Reads pixels of a window straight from the X server."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XGetImage.restype = ctypes.c_void_p
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XGetPixel.restype = ctypes.c_ulong
        self._x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open the X display {display}")

    def pixel(self, window, x, y):
        """The colour at (x, y) in the window, as 0xRRGGBB."""
        z_pixmap = 2
        image = self._x.XGetImage(self._display, int(window), x, y, 1, 1, 0xFFFFFFFF, z_pixmap)
        if not image:
            return None
        try:
            return self._x.XGetPixel(image, 0, 0) & 0xFFFFFF
        finally:
            # XDestroyImage is a C macro; XFree leaves the one-pixel buffer,
            # a few bytes for each look.
            self._x.XFree(image)

    def raw(self, window, x, y, width, height):
        """A rectangle of the window as the X server holds it: its bytes, four
        a pixel (blue, green, red, unused), and the length of a row."""
        z_pixmap = 2
        image = self._x.XGetImage(self._display, int(window), x, y, width, height, 0xFFFFFFFF, z_pixmap)
        if not image:
            return None, 0
        try:
            info = _XImage.from_address(image)
            if info.bits_per_pixel != 32:
                raise RuntimeError(f"{info.bits_per_pixel} bits a pixel: a 24-bit screen is needed")
            return ctypes.string_at(info.data, info.bytes_per_line * height), info.bytes_per_line
        finally:
            self._free_image(image)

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

    def _free_image(self, image):
        info = _XImage.from_address(image)
        # XDestroyImage is a C macro calling the image's own destroy function.
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(info.destroy_image)
        destroy(image)

    def close(self):
        self._x.XCloseDisplay(self._display)
