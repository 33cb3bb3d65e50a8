// Inputs for the package's tests: the committed files (the example, the fuzz seed corpus), inputs
// too large or too regular to commit (the same kinds the C++ differential suite builds), and whole
// maps generated from a seed.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../../', import.meta.url));

function filesUnder(dir) {
  const out = [];
  let entries;
  try {
    entries = readdirSync(dir);
  } catch {
    return out;
  }
  for (const name of entries.sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...filesUnder(path));
    else out.push(path);
  }
  return out;
}

export function fileInputs() {
  return [...filesUnder(join(root, 'examples/beatmaps')), ...filesUnder(join(root, 'fuzz/corpus'))]
    .map((path) => ({ name: path.slice(root.length), bytes: readFileSync(path) }));
}

// A small deterministic generator (xorshift32), so every run sees the same inputs for a seed.
export function random(seed) {
  let s = (seed * 2654435761) >>> 0 || 1;
  const next = () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s;
  };
  return { below: (n) => next() % n, pick: (list) => list[next() % list.length] };
}

const encoder = new TextEncoder();
const bytesOf = (text) => encoder.encode(text);

function number(r, { fraction = false, negative = false } = {}) {
  let s = negative && r.below(4) === 0 ? '-' : '';
  s += String(r.below(100000));
  if (fraction && r.below(3) === 0) s += '.' + String(r.below(1000));
  return s;
}

function sliderTail(r, points) {
  const curve = r.pick(['B', 'C', 'L', 'P']);
  let s = `,${curve}`;
  for (let i = 0; i < points; ++i) {
    s += `|${r.below(512)}:${r.below(384)}`;
    if (curve === 'B' && r.below(6) === 0) s += `|B${r.below(2) ? r.below(5) : ''}`;
  }
  s += `,${1 + r.below(3)},${r.below(300) + 20}`;
  if (r.below(2)) s += `,2|0,0:0|1:0,0:0:0:0:`;
  return s;
}

// A whole map: metadata (with text outside ASCII), timing points with kiai, breaks, colours and
// every kind of object, at realistic times.
export function generatedMap(seed, objects = 400) {
  const r = random(seed);
  const lines = [
    `osu file format v${r.pick([14, 14, 12, 9, 128])}`,
    '',
    '[General]',
    'AudioFilename: audio.mp3',
    `PreviewTime: ${r.below(90000)}`,
    `StackLeniency: 0.${r.below(10)}`,
    'Mode: 0',
    '',
    '[Editor]',
    'Bookmarks: 1000,2000',
    `DistanceSpacing: 1.${r.below(10)}`,
    '',
    '[Metadata]',
    `Title:Generated ${seed}`,
    `TitleUnicode:生成 ${seed} \u00e9`,
    `Artist:Tarn`,
    `Creator:seed ${seed}`,
    `Version:${r.pick(['Easy', 'Normal', 'Hard', 'Insane'])}`,
    `Tags:generated tarn ${'x'.repeat(r.below(40))}`,
    `BeatmapID:${r.below(1000000)}`,
    '',
    '[Difficulty]',
    `HPDrainRate:${r.below(10)}`,
    `CircleSize:${r.below(7)}.${r.below(10)}`,
    `OverallDifficulty:${r.below(10)}`,
    `ApproachRate:${r.below(10)}`,
    `SliderMultiplier:${1 + r.below(2)}.${r.below(10)}`,
    `SliderTickRate:${1 + r.below(3)}`,
    '',
    '[Events]',
    '0,0,"bg.jpg",0,0',
  ];
  let t = 1000 + r.below(1000);
  const span = objects * 300;
  for (let i = 0; i < 1 + r.below(3); ++i) {
    const start = t + r.below(span);
    lines.push(`2,${start},${start + 2000 + r.below(4000)}`);
  }
  lines.push('', '[TimingPoints]');
  const beat = 250 + r.below(300);
  lines.push(`${t},${beat}.${r.below(1000)},4,2,1,60,1,0`);
  for (let time = t + 4000; time < t + span; time += 2000 + r.below(8000)) {
    lines.push(`${time},-${25 + r.below(200)},4,2,1,${r.below(100)},0,${r.below(2)}`);
  }
  lines.push('', '[Colours]');
  for (let i = 1; i <= 2 + r.below(4); ++i) lines.push(`Combo${i} : ${r.below(256)},${r.below(256)},${r.below(256)}`);
  lines.push('', '[HitObjects]');
  for (let i = 0; i < objects; ++i) {
    t += 100 + r.below(400);
    const x = r.below(512);
    const y = r.below(384);
    const combo = r.below(6) === 0 ? 4 + 16 * r.below(3) : 0;
    const kind = r.below(10);
    if (kind < 5) {
      lines.push(`${x},${y},${t},${1 | combo},${r.below(16)},0:0:0:0:`);
    } else if (kind < 9) {
      lines.push(`${x},${y},${t},${2 | combo},0${sliderTail(r, 1 + r.below(6))}`);
      t += 300;
    } else {
      lines.push(`256,192,${t},${8 | combo},0,${t + 1000 + r.below(2000)},0:0:0:0:`);
      t += 3000;
    }
  }
  return bytesOf(lines.join(r.below(2) ? '\r\n' : '\n') + '\n');
}

// Pseudo-random text from the format's own alphabet: section words, separators, numbers, space
// of every kind, bytes outside ASCII.
export function alphabetSoup(seed, length) {
  const r = random(seed);
  const pieces = ['[HitObjects]', '[TimingPoints]', '[General]', '[Metadata]', '[Events]',
    '[Colours]', '[Difficulty]', '[Editor]', '\n', '\r\n', '\r', ',', ':', '|', '.', '-', ' ',
    '\t', 'B', 'L', 'P', 'C', 'e', 'nan', 'inf', 'Title:', 'Combo1:', 'osu file format v',
    '0', '1', '2', '5', '8', '255', '\u00a0', '\u3000', '\ufeff', 'é', '\0'];
  const chunks = [];
  let n = 0;
  while (n < length) {
    let piece;
    if (r.below(10) === 0) piece = number(r, { fraction: true, negative: true });
    else if (r.below(40) === 0) piece = String.fromCharCode(0x80 + r.below(0x80));
    else piece = r.pick(pieces);
    chunks.push(piece);
    n += piece.length;
  }
  const bytes = bytesOf(chunks.join(''));
  // Some bytes that start no valid UTF-8 sequence.
  for (let i = 0; i < bytes.length / 500; ++i) bytes[r.below(bytes.length)] = 0x80 + r.below(0x80);
  return bytes;
}

function longSliderPath(version, points) {
  const r = random(version);
  let s = `osu file format v${version}\n[HitObjects]\n100,100,1000,2,0,B`;
  for (let i = 0; i < points; ++i) s += `|${r.below(512)}${version >= 128 ? '.5' : ''}:${r.below(384)}`;
  return bytesOf(s + ',1,100\n');
}

function manyHitObjects(seed, count) {
  const r = random(seed);
  const lines = ['osu file format v14', '[HitObjects]'];
  for (let i = 0; i < count; ++i) {
    const t = 1000 + i * 50;
    lines.push(r.below(2)
      ? `${number(r)},${number(r)},${t},1,0,0:0:0:0:`
      : `${r.below(512)},${r.below(384)},${t},2,0${sliderTail(r, 1 + r.below(4))}`);
  }
  return bytesOf(lines.join('\n'));
}

export function generatedInputs() {
  const sections = ['[General]', '[Editor]', '[Metadata]', '[Difficulty]', '[Events]',
    '[TimingPoints]', '[Colours]', '[HitObjects]'];
  const spaces = ' '.repeat(1_000_000);
  const inputs = [
    { name: 'generated/million-spaces-in-every-section',
      bytes: bytesOf(sections.map((s) => `${s}\n${spaces}\n`).join('')) },
    { name: 'generated/million-spaces-no-newline', bytes: bytesOf('[General]\n' + spaces) },
    { name: 'generated/hundred-thousand-brackets', bytes: bytesOf('['.repeat(100_000)) },
    { name: 'generated/long-fraction-timing-point',
      bytes: bytesOf(`[TimingPoints]\n0.${'3'.repeat(5000)},500,4,2,1,60,1,0\n`) },
    { name: 'generated/many-hit-objects', bytes: manyHitObjects(1, 20000) },
    { name: 'generated/long-slider-path-v14', bytes: longSliderPath(14, 20000) },
    { name: 'generated/long-slider-path-v128', bytes: longSliderPath(128, 20000) },
    { name: 'generated/empty', bytes: new Uint8Array(0) },
  ];
  for (let seed = 1; seed <= 8; ++seed) {
    inputs.push({ name: `generated/alphabet-soup-${seed}`, bytes: alphabetSoup(seed, 16384) });
    inputs.push({ name: `generated/map-${seed}`, bytes: generatedMap(seed) });
  }
  return inputs;
}

export const allInputs = () => [...fileInputs(), ...generatedInputs()];
