"""What a test checks of the page's layout, in any browser: the screen
centred on whole device pixels at the largest whole scale at which it fits,
the end panel over it, and where asked nothing scrolling.

problems(evaluate, where, no_scroll) takes a function that gives the value
of a JavaScript expression in the page, and returns what is wrong, each
line starting with `where`.
"""

MEASURE = """(() => {
  const r = (id) => document.getElementById(id).getBoundingClientRect();
  const e = document.documentElement;
  const full = document.fullscreenElement;
  return [full ? full.clientWidth : e.clientWidth, full ? full.clientHeight : innerHeight,
          devicePixelRatio, typeahead.scale(), e.scrollWidth, e.scrollHeight,
          r('screen').left, r('screen').top, r('screen').width, r('screen').height,
          typeahead.ended() ? [r('ended').left, r('ended').top, r('ended').right,
                               r('ended').bottom] : null];
})()"""


def problems(evaluate, where, no_scroll):
    (width, height, ratio, scale, scroll_width, scroll_height, left, top, canvas_width,
     canvas_height, ended) = evaluate(MEASURE)
    found = []
    # Layout works in 64ths of a CSS pixel: so near is a whole device pixel.
    near = 1 / 64 * ratio

    def whole(css):
        return abs(css * ratio - round(css * ratio)) <= near
    if no_scroll and (scroll_width > width or scroll_height > height):
        found.append(f'the page is {scroll_width}x{scroll_height} in {width}x{height}')
    if abs(canvas_width * ratio - 736 * scale) > near or \
            abs(canvas_height * ratio - 416 * scale) > near:
        found.append(f'canvas {canvas_width}x{canvas_height} CSS px at scale {scale}')
    if not whole(left) or not whole(top):
        found.append(f'the canvas at ({left}, {top}), not on whole device pixels')
    if abs(left - (width - canvas_width) / 2) >= 1:
        found.append(f'the canvas at x {left}, not centred ({(width - canvas_width) / 2})')
    bigger = scale + 1
    if bigger * 736 / ratio <= width and bigger * 416 / ratio <= height:
        found.append(f'scale {scale}, though {bigger} fits')
    if ended and not (left <= ended[0] and ended[2] <= left + canvas_width
                      and top <= ended[1] and ended[3] <= top + canvas_height):
        found.append(f'the end panel at {ended}, not over the screen')
    return [f'{where}: {p}' for p in found]
