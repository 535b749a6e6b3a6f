// The PC's 80x25 colour text screen on a canvas: 9x16-pixel cells (a VGA's
// text mode, the ninth column repeating the eighth for the line-drawing
// characters C0-DF), an 8-pixel border in the border colour all round, and
// the whole drawn at a whole number of device pixels per PC pixel, so it is
// crisp at any zoom and on any display. Cells are drawn only where they
// changed, first at the PC's own resolution, then scaled without smoothing.
import { glyphs, palette } from './screen_tables.js';

export const COLUMNS = 80;
export const ROWS = 25;
const CELLS = COLUMNS * ROWS;
const CELL_WIDTH = 9;
const CELL_HEIGHT = 16;
export const BORDER = 8;
export const WIDTH = COLUMNS * CELL_WIDTH + 2 * BORDER;
export const HEIGHT = ROWS * CELL_HEIGHT + 2 * BORDER;

// ImageData pixels are bytes R, G, B, A: as a little-endian word, ABGR.
const colors = Uint32Array.from(palette, ([r, g, b]) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0);

export class ScreenCanvas {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.native = document.createElement('canvas');
    this.native.width = WIDTH;
    this.native.height = HEIGHT;
    this.nativeContext = this.native.getContext('2d', { alpha: false });
    this.image = this.nativeContext.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    // What each cell shows, character | attribute << 8 | cursor << 16;
    // -1 before the first frame.
    this.shown = new Int32Array(CELLS).fill(-1);
    this.border = -1;
    this.cursor = { shown: false, row: 1, column: 1 };
    this.scale = 1;
  }

  // The largest whole number of device pixels per PC pixel at which the
  // screen fits in so many CSS pixels (at least 1).
  static largestScale(width, height) {
    const ratio = window.devicePixelRatio || 1;
    return Math.max(1, Math.floor(Math.min(width * ratio / WIDTH, height * ratio / HEIGHT)));
  }

  // The canvas at that scale, its CSS size that many device pixels exactly;
  // returns the CSS size.
  setScale(scale) {
    const ratio = window.devicePixelRatio || 1;
    if (scale !== this.scale || this.canvas.width !== WIDTH * scale) {
      this.scale = scale;
      this.canvas.width = WIDTH * scale;
      this.canvas.height = HEIGHT * scale;
      this.blit(0, 0, WIDTH, HEIGHT);
    }
    this.canvas.style.width = `${WIDTH * scale / ratio}px`;
    this.canvas.style.height = `${HEIGHT * scale / ratio}px`;
    return { width: WIDTH * scale / ratio, height: HEIGHT * scale / ratio };
  }

  // cells: 4000 bytes, character then attribute. Returns whether anything
  // was drawn.
  draw(cells, border, cursor) {
    let left = WIDTH, top = HEIGHT, right = 0, bottom = 0;
    const mark = (x0, y0, x1, y1) => {
      left = Math.min(left, x0); top = Math.min(top, y0);
      right = Math.max(right, x1); bottom = Math.max(bottom, y1);
    };
    if (border !== this.border) {
      this.border = border;
      this.paintBorder(colors[border & 15]);
      mark(0, 0, WIDTH, HEIGHT);
    }
    this.cursor = cursor;
    const cursorCell = cursor.shown ? (cursor.row - 1) * COLUMNS + cursor.column - 1 : -1;
    for (let i = 0; i < CELLS; i++) {
      const value = cells[2 * i] | (cells[2 * i + 1] << 8) | (i === cursorCell ? 1 << 16 : 0);
      if (value === this.shown[i]) continue;
      this.shown[i] = value;
      const x = BORDER + (i % COLUMNS) * CELL_WIDTH;
      const y = BORDER + Math.floor(i / COLUMNS) * CELL_HEIGHT;
      this.paintCell(x, y, cells[2 * i], cells[2 * i + 1], i === cursorCell);
      mark(x, y, x + CELL_WIDTH, y + CELL_HEIGHT);
    }
    if (right === 0) return false;
    this.nativeContext.putImageData(this.image, 0, 0, left, top, right - left, bottom - top);
    this.blit(left, top, right - left, bottom - top);
    return true;
  }

  blit(x, y, width, height) {
    const s = this.scale;
    this.context.imageSmoothingEnabled = false;
    this.context.drawImage(this.native, x, y, width, height, x * s, y * s, width * s, height * s);
  }

  paintBorder(color) {
    const p = this.pixels;
    for (let y = 0; y < HEIGHT; y++) {
      const inside = y >= BORDER && y < HEIGHT - BORDER;
      for (let x = 0; x < WIDTH; x++) {
        if (inside && x >= BORDER && x < WIDTH - BORDER) { x = WIDTH - BORDER - 1; continue; }
        p[y * WIDTH + x] = color;
      }
    }
  }

  paintCell(x, y, character, attribute, withCursor) {
    const fg = colors[attribute & 15];
    const bg = colors[(attribute >> 4) & 7];
    const lineDrawing = character >= 0xc0 && character <= 0xdf;
    const p = this.pixels;
    for (let row = 0; row < CELL_HEIGHT; row++) {
      // The cursor: the cell's last two rows in its foreground.
      const bits = withCursor && row >= CELL_HEIGHT - 2 ? 0xff : glyphs[character * CELL_HEIGHT + row];
      const ninth = lineDrawing || (withCursor && row >= CELL_HEIGHT - 2) ? bits & 1 : 0;
      let at = (y + row) * WIDTH + x;
      for (let bit = 0x80; bit; bit >>= 1) p[at++] = bits & bit ? fg : bg;
      p[at] = ninth ? fg : bg;
    }
  }

  // What is drawn: characters, attributes, border, cursor.
  contents() {
    const characters = new Array(CELLS);
    const attributes = new Array(CELLS);
    for (let i = 0; i < CELLS; i++) {
      characters[i] = this.shown[i] & 0xff;
      attributes[i] = (this.shown[i] >> 8) & 0xff;
    }
    return { characters, attributes, border: this.border, cursor: { ...this.cursor } };
  }
}
