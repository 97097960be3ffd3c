"""Independent readers and writers for the assembler's shell tests: direction-coded face files made
from the export's face contract, and plain-Python readers of the DDS, PFM and cube conventions
(Direct3D face selection), so that nothing here shares code with the program under test.

World: x east, y north, z up. Files: engine frame X east, Y up, Z north."""

import math
import struct

# Exported faces: name, import switch, look, up (world).
FACES = [
    ("bottom", "ZNeg", (0, 0, -1), (0, 1, 0)),
    ("top", "ZPos", (0, 0, 1), (0, 1, 0)),
    ("left", "XPos", (-1, 0, 0), (0, 1, 0)),
    ("right", "XNeg", (1, 0, 0), (0, 1, 0)),
    ("front", "YPos", (0, 1, 0), (0, 0, -1)),
    ("back", "YNeg", (0, -1, 0), (0, 0, 1)),
]


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def code(world):
    """The colour of a world direction: (d + 1) / 2."""
    return tuple((c + 1) / 2 for c in normalised(world))


def face_direction(look, up, column, row, size):
    right = (look[1] * up[2] - look[2] * up[1], look[2] * up[0] - look[0] * up[2], look[0] * up[1] - look[1] * up[0])
    s, t = (2 * column + 1) / size - 1, (2 * row + 1) / size - 1
    return tuple(look[i] + s * right[i] - t * up[i] for i in range(3))


def write_tga(path, size, pixel):
    """32-bit TGA, top row first; pixel(column, row) gives RGBA in 0 … 1."""
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 0x28))
        data = bytearray()
        for row in range(size):
            for column in range(size):
                r, g, b, a = (round(max(0, min(1, c)) * 255) for c in pixel(column, row))
                data += bytes((b, g, r, a))
        f.write(data)


def write_hdr(path, size, pixel):
    """Radiance RGBE, flat scan lines."""
    with open(path, "wb") as f:
        f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (size, size))
        data = bytearray()
        for row in range(size):
            for column in range(size):
                rgb = pixel(column, row)[:3]
                m = max(rgb)
                if m < 1e-32:
                    data += bytes(4)
                    continue
                mantissa, exponent = math.frexp(m)
                scale = mantissa * 256 / m
                data += bytes([int(c * scale) for c in rgb] + [exponent + 128])
        f.write(data)


def write_faces(base, extension, size, sky):
    """The six faces base_<face>.<extension> of sky(world direction) -> RGBA; the import switches."""
    switches = []
    for name, switch, look, up in FACES:
        path = "%s_%s.%s" % (base, name, extension)
        pixel = lambda c, r: sky(face_direction(look, up, c, r, size))
        (write_hdr if extension == "hdr" else write_tga)(path, size, pixel)
        switches.append("-importFace%s:%s" % (switch, path))
    return switches


def half(bits):
    return struct.unpack("<e", struct.pack("<H", bits))[0]


def read_dds(path):
    """{size, mips, format, faces: [[level texels as RGBA rows]] } for A8B8G8R8 and A16B16G16R16F;
    raw level bytes for DXT formats."""
    data = open(path, "rb").read()
    assert data[:4] == b"DDS ", "not a DDS file"
    height, width, _, _, mips = struct.unpack_from("<5I", data, 12)
    flags, fourcc, bits = struct.unpack_from("<3I", data, 80)
    caps2 = struct.unpack_from("<I", data, 112)[0]
    assert caps2 & 0xFE00 == 0xFE00, "not a cube map with six faces"
    if flags & 0x4:
        kind = {0x31545844: "DXT1", 0x35545844: "DXT5", 113: "A16B16G16R16F"}[fourcc]
    else:
        assert bits == 32
        kind = "A8B8G8R8"
    mips = max(mips, 1)
    offset, faces = 128, []
    for _ in range(6):
        levels = []
        for level in range(mips):
            n = max(1, width >> level)
            if kind in ("DXT1", "DXT5"):
                count = ((n + 3) // 4) ** 2 * (8 if kind == "DXT1" else 16)
                levels.append(data[offset:offset + count])
            elif kind == "A8B8G8R8":
                count = n * n * 4
                raw = data[offset:offset + count]
                levels.append([tuple(raw[i + k] / 255 for k in range(4)) for i in range(0, count, 4)])
            else:
                count = n * n * 8
                words = struct.unpack_from("<%dH" % (n * n * 4), data, offset)
                levels.append([tuple(half(words[i + k]) for k in range(4)) for i in range(0, len(words), 4)])
            offset += count
        faces.append(levels)
    assert offset == len(data), "the file is %d bytes, its faces %d" % (len(data), offset)
    return {"size": width, "height": height, "mips": mips, "format": kind, "faces": faces, "header": data[:128]}


def single_face_dds(dds, face, path):
    """A plain 2D DDS of one face's top level, for decoders that read only 2D textures."""
    header = bytearray(dds["header"])
    struct.pack_into("<I", header, 28, 1)  # one level
    struct.pack_into("<I", header, 108, 0x1000)  # a texture
    struct.pack_into("<I", header, 112, 0)  # not a cube
    with open(path, "wb") as f:
        f.write(header + dds["faces"][face][0])


def select(direction):
    """Direct3D's cube face selection: (face index +X -X +Y -Y +Z -Z, s, t in 0 … 1)."""
    x, y, z = direction
    ax, ay, az = abs(x), abs(y), abs(z)
    if ax >= ay and ax >= az:
        face, sc, tc, ma = (0, -z, -y, ax) if x > 0 else (1, z, -y, ax)
    elif ay >= az:
        face, sc, tc, ma = (2, x, z, ay) if y > 0 else (3, x, -z, ay)
    else:
        face, sc, tc, ma = (4, x, -y, az) if z > 0 else (5, -x, -y, az)
    return face, (sc / ma + 1) / 2, (tc / ma + 1) / 2


def sample(texels, size, direction):
    """The nearest texel of a cube (list of six faces' texel lists) in a direction."""
    face, s, t = select(direction)
    column, row = min(int(s * size), size - 1), min(int(t * size), size - 1)
    return texels[face][row * size + column]


def engine(world):
    """World (x east, y north, z up) -> engine frame (X east, Y up, Z north)."""
    return (world[0], world[2], world[1])


def read_pfm(path):
    data = open(path, "rb").read()
    header, rest = data.split(b"\n", 1)
    size, rest = rest.split(b"\n", 1)
    scale, pixels = rest.split(b"\n", 1)
    assert header == b"PF" and float(scale) < 0
    width, height = (int(v) for v in size.split())
    floats = struct.unpack("<%df" % (width * height * 3), pixels)
    rows = [[floats[3 * (y * width + x):3 * (y * width + x) + 3] for x in range(width)] for y in range(height)]
    return width, height, rows[::-1]  # top row first


def read_hdr(path):
    """A Radiance RGBE picture (flat or run-length scanlines) as (width, height, rows of (r, g, b)), top
    row first."""
    data = open(path, "rb").read()
    end = data.index(b"\n\n") + 2
    size_end = data.index(b"\n", end)
    _, height, _, width = data[end:size_end].split()
    width, height = int(width), int(height)
    at = size_end + 1
    rows = []
    for _ in range(height):
        if data[at] == 2 and data[at + 1] == 2 and (data[at + 2] << 8 | data[at + 3]) == width:
            at += 4
            channels = []
            for _ in range(4):
                values = bytearray()
                while len(values) < width:
                    count = data[at]
                    if count > 128:
                        values += bytes([data[at + 1]]) * (count - 128)
                        at += 2
                    else:
                        values += data[at + 1:at + 1 + count]
                        at += 1 + count
                channels.append(values)
            rgbe = list(zip(*channels))
        else:
            rgbe = [tuple(data[at + 4 * x:at + 4 * x + 4]) for x in range(width)]
            at += 4 * width
        rows.append([(0.0, 0.0, 0.0) if e == 0 else tuple(c * 2.0 ** (e - 136) for c in (r, g, b))
                     for r, g, b, e in rgbe])
    return width, height, rows


def test_directions():
    """Every face centre, edge middle and corner (just off the exact seam), and a spread of others."""
    directions = []
    for x in (-1, 0, 1):
        for y in (-1, 0, 1):
            for z in (-1, 0, 1):
                if x or y or z:
                    directions.append((x + 0.013, y + 0.007, z - 0.011))
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(300):
        z = 1 - 2 * (i + 0.5) / 300
        r = math.sqrt(1 - z * z)
        directions.append((r * math.cos(golden * i), r * math.sin(golden * i), z))
    return directions
