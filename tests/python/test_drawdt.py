"""The Python module over the C API: opening from a file and from bytes, what a drawing
tells of itself, pictures as bytes (or numpy arrays), saving by name, and errors."""

import os
import sys
import tempfile
import types
import unittest

import drawdt

# 40 x 20: the left half red, a blue square at (25, 5).
SVG = (b"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
       b"<rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
       b"<rect x='25' y='5' width='10' height='10' fill='#0000ff'/></svg>")


def pixel(data, width, x, y):
    at = (y * width + x) * 4
    return tuple(data[at:at + 4])


class Module(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "two squares.svg")
        with open(self.path, "wb") as f:
            f.write(SVG)

    def tearDown(self):
        self.dir.cleanup()

    def test_a_drawing_tells_its_sizes(self):
        with drawdt.open(self.path) as d:
            self.assertEqual(d.pixel_size, (40, 20))
            left, top, right, bottom = d.bounds
            self.assertEqual(d.size, (right - left, bottom - top))
            self.assertIsNone(d.not_drawn)
            self.assertFalse(d.cut_short)
            self.assertEqual(d.picture_size(width=80), (80, 40))

    def test_render_gives_rgba_bytes_at_the_size_asked(self):
        d = drawdt.open(self.path)
        for width, height, size in [(0, 0, (40, 20)), (80, 0, (80, 40)), (0, 10, (20, 10))]:
            data = d.render(width=width, height=height)
            self.assertIsInstance(data, bytes)
            self.assertEqual(len(data), size[0] * size[1] * 4)
            self.assertEqual(pixel(data, size[0], size[0] // 4, size[1] // 2), (255, 0, 0, 255))
            self.assertEqual(pixel(data, size[0], size[0] * 3 // 4, size[1] // 2), (0, 0, 255, 255))
        d.close()
        with self.assertRaises(ValueError):
            d.render()

    def test_render_gives_an_array_when_numpy_is_there(self):
        calls = []

        class Array:
            def reshape(self, *shape):
                calls.append(shape)
                return self

        fake = types.ModuleType("numpy")
        fake.uint8 = "uint8"
        fake.frombuffer = lambda data, dtype: calls.append((len(data), dtype)) or Array()
        saved = sys.modules.get("numpy")
        sys.modules["numpy"] = fake
        try:
            with drawdt.open(self.path) as d:
                self.assertIsInstance(d.render(width=80), Array)
        finally:
            if saved is None:
                del sys.modules["numpy"]
            else:
                sys.modules["numpy"] = saved
        self.assertEqual(calls, [(80 * 40 * 4, "uint8"), (40, 80, 4)])

    def test_a_transform_scales_and_places_it(self):
        with drawdt.open(self.path) as d:
            left, top, _, _ = d.bounds
            data = d.render(width=100, height=50, transform=(2, 2, 10 - 2 * left, 5 - 2 * top))
            self.assertEqual(pixel(data, 100, 12, 10), (255, 0, 0, 255))
            self.assertEqual(pixel(data, 100, 8, 10), (255, 255, 255, 255))
            self.assertEqual(pixel(data, 100, 70, 25), (0, 0, 255, 255))

    def test_loads_bytes_as_a_file(self):
        with drawdt.open(self.path) as a, drawdt.load(bytearray(SVG)) as b:
            self.assertEqual(a.render(), b.render())

    def test_saves_the_kind_its_name_says(self):
        with drawdt.open(self.path) as d:
            for name, start in [("x.dr2d", b"FORM"), ("x.iff", b"FORM"), ("x.svg", b"<"), ("x.png", b"\x89PNG")]:
                out = os.path.join(self.dir.name, name)
                d.save(out, width=80)
                with open(out, "rb") as f:
                    saved = f.read()
                self.assertTrue(saved.startswith(start), name)
                self.assertEqual(saved, d.to_bytes(name.split(".")[1], width=80), name)
            with drawdt.open(os.path.join(self.dir.name, "x.dr2d")) as again:
                self.assertEqual(again.pixel_size, (80, 40))
            with self.assertRaises(ValueError):
                d.save(os.path.join(self.dir.name, "x.jpeg"))
            d.save(os.path.join(self.dir.name, "x.jpeg"), format=drawdt.PNG)

    def test_errors_carry_code_and_message(self):
        missing = os.path.join(self.dir.name, "missing.svg")
        with self.assertRaises(drawdt.Error) as caught:
            drawdt.open(missing)
        self.assertEqual(caught.exception.code, 3)
        self.assertIn(missing, str(caught.exception))
        with self.assertRaises(drawdt.Error) as caught:
            drawdt.load(b"no drawing at all")
        self.assertEqual(caught.exception.code, 5)
        with drawdt.open(self.path) as d:
            with self.assertRaises(drawdt.Error) as caught:
                d.save(os.path.join(self.dir.name, "no-folder", "x.png"))
            self.assertEqual(caught.exception.code, 7)


if __name__ == "__main__":
    unittest.main()
