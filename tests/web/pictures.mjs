// Pictures of the scene, the page's and the desktop window's, and how they
// are held against each other. An image is {width, height, data}: RGB bytes
// row by row from the top, as the screen shows it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// ---- Files ---------------------------------------------------------------

export function readPpm(file) {
  const bytes = fs.readFileSync(file);
  // "P6\n<w> <h>\n255\n" then the pixels
  let at = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    let word = '';
    while (!/\s/.test(String.fromCharCode(bytes[at]))) {
      word += String.fromCharCode(bytes[at++]);
    }
    fields.push(word);
  }
  ++at;  // the single blank after the maximum value
  const [magic, w, h, max] = fields;
  if (magic !== 'P6' || max !== '255') throw new Error(`${file}: not a PPM`);
  const width = Number(w);
  const height = Number(h);
  return { width, height, data: bytes.subarray(at, at + width * height * 3) };
}

// 8-bit greyscale, RGB or RGBA PNGs without interlacing, as Chromium writes
// its screenshots; alpha is dropped.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, colourType = 0;
  const compressed = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      colourType = body[9];
      if (depth !== 8 || body[12] !== 0 || ![0, 2, 6].includes(colourType)) {
        throw new Error(`PNG of depth ${depth}, colour type ${colourType}, ` +
                        `interlace ${body[12]}: not read here`);
      }
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 6: 4 }[colourType];
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) {
        throw new Error(`PNG filter ${filter}`);
      }
      out[i] = v & 0xff;
    }
  }
  const data = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; ++p) {
    for (let k = 0; k < 3; ++k) {
      data[p * 3 + k] = rows[p * channels + (channels === 1 ? 0 : k)];
    }
  }
  return { width, height, data };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function encodePng(image) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 8;
  header[9] = 2;
  const stride = image.width * 3;
  const raw = Buffer.alloc((stride + 1) * image.height);
  for (let y = 0; y < image.height; ++y) {
    image.data.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Keeps the pictures of a failed comparison for a look: returns where.
export function keepForInspection(name, images) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `quindarvex-web-${name}-`));
  for (const [label, image] of Object.entries(images)) {
    fs.writeFileSync(path.join(dir, `${label}.png`), encodePng(image));
  }
  return dir;
}

// ---- Pixel classes ----------------------------------------------------------

// The overlay's colour, RGB (128, 0, 255): no lit or blended pixel of the
// scene has it.
export function isText(image, p) {
  const d = image.data;
  return d[p * 3] === 128 && d[p * 3 + 1] === 0 && d[p * 3 + 2] === 255;
}

// The orange ball reddens whatever it covers, the black background and the
// grey floor alike, far beyond this margin; the text is violet.
const ballRedMargin = 40;
export function isBall(image, p) {
  const d = image.data;
  return d[p * 3] - d[p * 3 + 2] > ballRedMargin;
}

// The ball's centre: the centroid of its pixels, in window pixels from the
// top left; null when no ball shows.
export function ballCentre(image) {
  let sx = 0, sy = 0, n = 0;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      if (isBall(image, y * image.width + x)) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  return n < 20 ? null : { x: sx / n, y: sy / n, pixels: n };
}

// A picture of where two pictures differ, for a look at a failure: white
// where the text differs, grey levels for other differences, amplified.
export function differencePicture(a, b) {
  const data = Buffer.alloc(a.width * a.height * 3);
  for (let p = 0; p < a.width * a.height; ++p) {
    if (isText(a, p) !== isText(b, p)) {
      data.fill(255, p * 3, p * 3 + 3);
      continue;
    }
    for (let k = 0; k < 3; ++k) {
      data[p * 3 + k] = Math.min(255, 8 * Math.abs(a.data[p * 3 + k] -
                                                   b.data[p * 3 + k]));
    }
  }
  return { width: a.width, height: a.height, data };
}

// The height in picture pixels of the capital Y of the HUD's line "Y(E)",
// in `image`, a canvas that shows the HUD, magnified from `reference`, the
// desktop window's picture of it: the magnification measured across the
// whole HUD, the Y found where the desktop's window places it (its fourth
// line, at 70 pixels above the window's lower edge, the fourth character
// of a line that starts 210 pixels from the left edge in a font 8 pixels
// to the character), and its rows of text pixels counted.
export function hudCapHeight(image, reference) {
  const across = (picture) => {
    let left = Infinity, right = -Infinity;
    for (let p = 0; p < picture.width * picture.height; ++p) {
      if (!isText(picture, p)) continue;
      left = Math.min(left, p % picture.width);
      right = Math.max(right, p % picture.width);
    }
    return right - left + 1;
  };
  const scale = across(image) / across(reference);
  // A picture pixel (from the lower left) shows the window pixel that its
  // centre lies in.
  const shown = (p) => Math.floor((p + 0.5) / scale);
  let rows = 0;
  for (let y = 0; y < image.height; ++y) {
    const up = shown(image.height - 1 - y);
    if (up < 70 || up >= 80) continue;
    for (let x = 0; x < image.width; ++x) {
      const left = shown(x);
      if (left >= 210 + 3 * 8 && left < 210 + 4 * 8 && isText(image, y * image.width + x)) {
        ++rows;
        break;
      }
    }
  }
  return { scale, rows };
}
