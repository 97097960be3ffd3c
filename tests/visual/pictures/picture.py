#!/usr/bin/env python3
"""Measures rendered pictures for the picture checks. Images are read through ImageMagick
(`convert FILE ppm:-`), so every picture the viewer writes is also read back by an external reader.

  picture.py size FILE                         -> "W H"
  picture.py region FILE X0 Y0 X1 Y1           -> mean "R G B" (0-255) of the pixels in [X0,X1) x [Y0,Y1),
                                                  coordinates as fractions of the width and height
  picture.py changed A B X0 Y0 X1 Y1 [LIMIT]   -> fraction of pixels of the region whose largest channel
                                                  difference between A and B exceeds LIMIT (default 24)
  picture.py bands FILE X0 Y0 X1 Y1            -> mean absolute second difference of the region's row
                                                  brightness (0-255 a channel): horizontal bands raise it,
                                                  smooth gradients and fine grain do not
  picture.py compare FILE REFERENCE            -> "MEAN MAX": mean and largest absolute channel difference
                                                  (0-255); exits 3 when the sizes differ
  picture.py ncc A B X0 Y0 X1 Y1               -> normalised cross-correlation of the region's luminance
                                                  in A and B: 1 the same pattern, 0 unrelated
  picture.py psnr A B                          -> peak signal-to-noise ratio of A against B in dB (all
                                                  channels, peak 255); 999 when they are the same
  picture.py peak FILE X Y                     -> how far the strongest frequency of the 64 x 64 pixels
                                                  from (X, Y) (fractions) stands above the others of its
                                                  ring: about 3-8 for grain or detail, far more where a
                                                  regular pattern (hatching) repeats over the region
"""
import cmath
import math
import subprocess
import sys


def read(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # P6, width, height, maximum, separated by white space
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255", "unexpected PPM from ImageMagick"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def box(width, height, x0, y0, x1, y1):
    return (int(float(x0) * width), int(float(y0) * height),
            max(int(float(x1) * width), int(float(x0) * width) + 1),
            max(int(float(y1) * height), int(float(y0) * height) + 1))


def fft(values):
    """Radix-2 discrete Fourier transform of a list whose length is a power of two."""
    n = len(values)
    if n == 1:
        return list(values)
    even, odd = fft(values[0::2]), fft(values[1::2])
    out = [0j] * n
    for k in range(n // 2):
        twiddle = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k], out[k + n // 2] = even[k] + twiddle, even[k] - twiddle
    return out


def peak(width, height, pixels, x0, y0, size=64):
    """The largest power of the region's luminance spectrum over the median of its frequency ring,
    among the frequencies above an eighth of the sampling rate, of the pixel-scale pattern."""
    def luminance(x, y):
        i = (min(max(y, 0), height - 1) * width + min(max(x, 0), width - 1)) * 3
        return 0.2126 * pixels[i] + 0.7152 * pixels[i + 1] + 0.0722 * pixels[i + 2]

    # Each pixel less the mean of the 5 x 5 around it: the picture's shapes and gradients go, the
    # pixel-scale pattern stays.
    grey = [[luminance(x0 + x, y0 + y) -
             sum(luminance(x0 + x + i, y0 + y + j) for i in range(-2, 3) for j in range(-2, 3)) / 25.0
             for x in range(size)] for y in range(size)]
    rows = [fft(row) for row in grey]
    columns = [fft([rows[y][u] for y in range(size)]) for u in range(size)]
    rings = {}
    for u in range(size):
        for v in range(size):
            fu, fv = min(u, size - u), min(v, size - v)
            radius = int(round(math.hypot(fu, fv)))
            if size // 8 <= radius < size // 2:
                rings.setdefault(radius, []).append(abs(columns[u][v]) ** 2)
    ratio = 0.0
    for powers in rings.values():
        powers.sort()
        median = powers[len(powers) // 2]
        if median > 0:
            ratio = max(ratio, powers[-1] / median)
    return ratio


def main(argv):
    command = argv[1]
    if command == "size":
        width, height, _ = read(argv[2])
        print(width, height)
    elif command == "bands":
        width, height, pixels = read(argv[2])
        left, top, right, bottom = box(width, height, *argv[3:7])
        rows = []
        for y in range(top, bottom):
            row = pixels[(y * width + left) * 3:(y * width + right) * 3]
            rows.append(sum(row) / len(row))
        second = [abs(rows[i - 1] - 2 * rows[i] + rows[i + 1]) for i in range(1, len(rows) - 1)]
        print("%.4f" % (sum(second) / max(len(second), 1)))
    elif command == "region":
        width, height, pixels = read(argv[2])
        left, top, right, bottom = box(width, height, *argv[3:7])
        sums, count = [0, 0, 0], 0
        for y in range(top, bottom):
            row = pixels[(y * width + left) * 3:(y * width + right) * 3]
            for c in range(3):
                sums[c] += sum(row[c::3])
            count += right - left
        print(" ".join("%.2f" % (s / count) for s in sums))
    elif command == "changed":
        width, height, a = read(argv[2])
        width_b, height_b, b = read(argv[3])
        assert (width, height) == (width_b, height_b), "pictures of different sizes"
        left, top, right, bottom = box(width, height, *argv[4:8])
        limit = int(argv[8]) if len(argv) > 8 else 24
        changed = 0
        for y in range(top, bottom):
            for x in range(left, right):
                i = (y * width + x) * 3
                if max(abs(a[i + c] - b[i + c]) for c in range(3)) > limit:
                    changed += 1
        print("%.4f" % (changed / ((right - left) * (bottom - top))))
    elif command == "ncc":
        width, height, a = read(argv[2])
        width_b, height_b, b = read(argv[3])
        assert (width, height) == (width_b, height_b), "pictures of different sizes"
        left, top, right, bottom = box(width, height, *argv[4:8])
        la, lb = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                i = (y * width + x) * 3
                la.append(0.2126 * a[i] + 0.7152 * a[i + 1] + 0.0722 * a[i + 2])
                lb.append(0.2126 * b[i] + 0.7152 * b[i + 1] + 0.0722 * b[i + 2])
        mean_a, mean_b = sum(la) / len(la), sum(lb) / len(lb)
        da = [v - mean_a for v in la]
        db = [v - mean_b for v in lb]
        norm = (sum(v * v for v in da) * sum(v * v for v in db)) ** 0.5
        print("%.4f" % (sum(p * q for p, q in zip(da, db)) / norm if norm > 0 else 0.0))
    elif command == "peak":
        width, height, pixels = read(argv[2])
        x0, y0 = int(float(argv[3]) * width), int(float(argv[4]) * height)
        assert x0 + 64 <= width and y0 + 64 <= height, "the region leaves the picture"
        print("%.2f" % peak(width, height, pixels, x0, y0))
    elif command == "psnr":
        width, height, a = read(argv[2])
        width_b, height_b, b = read(argv[3])
        assert (width, height) == (width_b, height_b), "pictures of different sizes"
        squared = sum((p - q) * (p - q) for p, q in zip(a, b)) / len(a)
        print("999" if squared == 0 else "%.2f" % (10 * math.log10(255 * 255 / squared)))
    elif command == "compare":
        width, height, a = read(argv[2])
        width_r, height_r, r = read(argv[3])
        if (width, height) != (width_r, height_r):
            print("size %dx%d, reference %dx%d" % (width, height, width_r, height_r))
            return 3
        differences = [abs(p - q) for p, q in zip(a, r)]
        print("%.3f %d" % (sum(differences) / len(differences), max(differences)))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
