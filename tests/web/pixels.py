"""Screenshots as pixels, for the tests: a PNG decoded, and the colours the
page must draw the PC's screen in."""
import struct
import zlib

# The colour adapter's palette, as the page must draw it.
PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]


def decode_png(data):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, color, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and color in (2, 6) and interlace == 0, 'unexpected PNG'
            channels = 3 if color == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            c = previous[i - channels] if i >= channels else 0
            up = previous[i]
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + up) & 255
            elif f == 3:
                line[i] = (line[i] + (a + up) // 2) & 255
            elif f == 4:
                p = a + up - c
                pa, pb, pc = abs(p - a), abs(p - up), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else up if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def screen_problems(rows, x0, y0, scale, cells, covered=None):
    """What is wrong with the PC's screen drawn at (x0, y0) of the rows at
    so many device pixels per PC pixel, against the cells the page says it
    drew (typeahead.cells()): the border all in the border colour, each cell
    in its background and foreground, a blank only in its background
    (the cursor's cell shows its foreground too). Cells under `covered`
    (left, top, right, bottom in device pixels) are not looked at."""
    problems = []

    def pixel(px, py):
        return rows[y0 + py][x0 + px]
    border_rgb = PALETTE[cells['border']]
    for py in range(0, 416 * scale):
        for px in list(range(0, 8 * scale)) + list(range((736 - 8) * scale, 736 * scale)):
            if pixel(px, py) != border_rgb:
                problems.append(f'border pixel ({px}, {py}) is {pixel(px, py)}')
                break
    for px in range(0, 736 * scale, 3):
        for py in list(range(0, 8 * scale)) + list(range((416 - 8) * scale, 416 * scale)):
            if pixel(px, py) != border_rgb:
                problems.append(f'border pixel ({px}, {py}) is {pixel(px, py)}')
                break
    cursor = cells['cursor']
    for i in range(2000):
        row, column = divmod(i, 80)
        x, y = (8 + column * 9) * scale, (8 + row * 16) * scale
        if covered and x0 + x + 9 * scale > covered[0] and x0 + x < covered[2] and \
                y0 + y + 16 * scale > covered[1] and y0 + y < covered[3]:
            continue
        character, attribute = cells['characters'][i], cells['attributes'][i]
        fg, bg = PALETTE[attribute & 15], PALETTE[(attribute >> 4) & 7]
        seen = {pixel(x + px, y + py) for py in range(16 * scale) for px in range(9 * scale)}
        if cursor['shown'] and (cursor['row'], cursor['column']) == (row + 1, column + 1):
            right = fg in seen and seen <= {fg, bg}
        elif character in (0, 32, 255):
            right = seen == {bg}
        else:
            right = seen == {fg, bg}
        if not right:
            problems.append(f'cell {row + 1},{column + 1} ({character}, fg {fg}, bg {bg}) '
                            f'shows {sorted(seen)[:4]}')
        if len(problems) > 20:
            break
    return problems
