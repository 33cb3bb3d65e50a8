// Every field and count the package gives (derived timing and slider geometry included) equals
// what `tarn dump` prints for the same file: the example, generated maps, and inputs with text
// that is not valid UTF-8. Needs the native tool (TARN_TOOL, default build/tools/tarn); skipped
// when it is not built.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { load } from '../src/index.js';
import { alphabetSoup, fileInputs, generatedMap, root } from './inputs.mjs';

const tool = process.env.TARN_TOOL ?? join(root, 'build/tools/tarn');
const skip = existsSync(tool) ? false : `no native tool at ${tool}`;
const dir = mkdtempSync(join(tmpdir(), 'tarn-js-'));
after(() => rmSync(dir, { recursive: true, force: true }));

function dump(bytes) {
  const path = join(dir, 'input.osu');
  writeFileSync(path, bytes);
  return JSON.parse(execFileSync(tool, ['dump', '--compact', '--derived', '--geometry', path],
    { maxBuffer: 1 << 28, encoding: 'utf8' }));
}

// A number as the tool prints it ("NaN" and the infinities as strings) against the package's.
function expectNumber(json, value, kind, where) {
  if (typeof json === 'string') {
    assert.equal(String(value), json, where);
  } else if (kind === 'Float') {
    // The tool prints the shortest text that reads back as the float.
    assert.equal(value, Math.fround(json), where);
  } else if (kind === 'Single') {
    // A value read as a float prints as that float; a default such as 0.7 as the double.
    assert.ok(value === json || value === Math.fround(json), `${where}: ${value} vs ${json}`);
  } else {
    assert.equal(value, json, where);
  }
}

function expectValue(json, value, kind, where) {
  switch (kind) {
    case 'Text':
    case 'Letter':
      // Text that is not valid UTF-8 prints as its repaired text and its bytes.
      assert.equal(value, typeof json === 'object' ? json.text : json, where);
      break;
    case 'Bool':
      assert.equal(value === true || value === 1, json, where);
      break;
    case 'Colour':
      assert.deepEqual([(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff], json, where);
      break;
    default:
      expectNumber(json, value, kind, where);
  }
}

// The tool nests control points and path segments in their sliders; every other array is a list
// of objects named by field (or of values).
const NESTED = { controlPoints: ['Points', null], pathSegments: ['Segments', null] };

function expectSameAsDump(name, bytes, tarn) {
  const map = tarn.parse(bytes, { derived: true, geometry: true });
  const json = dump(bytes);
  const { schema } = tarn;
  for (const f of [...schema.settings, ...schema.counters]) {
    // Which reader took each line differs between the native vector build and these.
    if (f.name.endsWith('PathCount')) continue;
    expectValue(json[f.name], map[f.key], f.kind, `${name}: ${f.name}`);
  }
  for (const array of schema.arrays) {
    const columns = map[array.key];
    assert.equal(columns.count, json.Counts[array.name], `${name}: ${array.name} count`);
    if (array.key in NESTED) continue;
    for (let i = 0; i < columns.count; ++i) {
      const element = map.elementAt(array.key, i);
      if (array.kind !== 'Record') {
        expectValue(json[array.name][i], element, array.kind, `${name}: ${array.name}[${i}]`);
        continue;
      }
      for (const f of array.fields) {
        expectValue(json[array.name][i][f.name], element[f.key], f.kind, `${name}: ${array.name}[${i}].${f.name}`);
      }
    }
  }
  // Points and segments, through their sliders.
  for (let s = 0; s < map.sliders.count; ++s) {
    const slider = map.elementAt('sliders', s);
    const points = json.Sliders[s].Points;
    assert.equal(points.length, slider.pointCount);
    points.forEach(([x, y], k) => {
      expectNumber(x, map.controlPoints.x[slider.firstPoint + k], 'Float', `${name}: slider ${s} point ${k}`);
      expectNumber(y, map.controlPoints.y[slider.firstPoint + k], 'Float', `${name}: slider ${s} point ${k}`);
    });
    const segments = json.Sliders[s].Segments;
    const segmentArray = schema.arrays.find((a) => a.key === 'pathSegments');
    segments.forEach((g, k) => {
      const element = map.elementAt('pathSegments', slider.firstSegment + k);
      for (const f of segmentArray.fields) expectValue(g[f.name], element[f.key], f.kind, `${name}: segment ${k}`);
    });
  }
  // Derived timing: Kiai as a boolean and Flags as the names of its bits in the tool's JSON.
  const flagNames = schema.derived.flags;
  json.Derived.forEach((d, i) => {
    for (const f of schema.derived.fields) {
      const value = map.derived[f.key][i];
      const where = `${name}: Derived[${i}].${f.name}`;
      if (f.name === 'Flags') {
        assert.deepEqual(flagNames.filter((b) => value & b.bit).map((b) => b.name), d.Flags, where);
      } else if (f.name === 'Kiai') {
        assert.equal(value === 1, d.Kiai, where);
      } else {
        expectNumber(d[f.name], value, f.kind, where);
      }
    }
  });
  expectSameGeometry(name, map, json.Geometry, schema);
  return map;
}

// Geometry goes through sines, square roots and arc tangents, whose last bit may differ between
// the C libraries of the native build and of the module: numbers agree to 1e-9, relative.
function near(json, value, where) {
  if (typeof json === 'string') return assert.equal(String(value), json, where);
  assert.ok(Math.abs(value - json) <= 1e-9 * Math.max(1, Math.abs(json)), `${where}: ${value} vs ${json}`);
}

function expectSameGeometry(name, map, json, schema) {
  assert.equal(json.length, map.hitObjects.count, `${name}: geometry count`);
  json.forEach((g, i) => {
    const where = `${name}: Geometry[${i}]`;
    const mine = map.geometryAt(i);
    near(g.EndX, mine.endX, `${where}.EndX`);
    near(g.EndY, mine.endY, `${where}.EndY`);
    near(g.PathLength, mine.pathLength, `${where}.PathLength`);
    assert.deepEqual(schema.geometry.flags.filter((f) => mine.flags & f.bit).map((f) => f.name), g.Flags, where);
    assert.equal(mine.path.length, (g.Path ?? []).length, `${where}.Path length`);
    (g.Path ?? []).forEach((p, k) => p.forEach((v, c) => near(v, mine.path[k][c], `${where}.Path[${k}]`)));
    assert.equal(mine.events.length, (g.Events ?? []).length, `${where}.Events length`);
    (g.Events ?? []).forEach((e, k) => {
      const m = mine.events[k];
      assert.equal(m.kind, e.Kind, `${where}.Events[${k}].Kind`);
      assert.equal(m.span, e.Span, `${where}.Events[${k}].Span`);
      for (const f of ['Time', 'X', 'Y']) near(e[f], m[f.toLowerCase()], `${where}.Events[${k}].${f}`);
    });
  });
}

const tarn = await load();

test('fields, counts and derived timing equal tarn dump', { skip }, () => {
  const inputs = [
    ...fileInputs().filter((i) => i.name.startsWith('examples/')),
    ...Array.from({ length: 12 }, (_, k) => ({ name: `map-${k}`, bytes: generatedMap(100 + k, 150) })),
  ];
  for (const { name, bytes } of inputs) expectSameAsDump(name, bytes, tarn);
  const example = tarn.parse(inputs[0].bytes);
  assert.equal(example.title, 'Tarn Test Track');
  assert.equal(example.titleUnicode, 'ターン・テスト');
});

test('text that is not valid UTF-8 shows as tarn dump shows it', { skip }, () => {
  const cases = [
    [0x54, 0xe2, 0x82, 0x41], // a cut three-byte sequence before 'A'
    [0xc0, 0xaf], // overlong
    [0xed, 0xa0, 0x80], // a surrogate
    [0xf4, 0x90, 0x80, 0x80], // above U+10FFFF
    [0xff, 0x61, 0xe3, 0x81, 0x82], // a stray byte, then 'a' and a valid character
  ];
  for (const bad of cases) {
    const head = new TextEncoder().encode('osu file format v14\n[Metadata]\nTitle:');
    const tail = new TextEncoder().encode('\nVersion:x\n');
    const bytes = new Uint8Array([...head, ...bad, ...tail]);
    const map = expectSameAsDump(`title ${bad}`, bytes, tarn);
    assert.ok(map.title.includes('\uFFFD'), map.title);
  }
  for (let seed = 1; seed <= 4; ++seed) expectSameAsDump(`soup ${seed}`, alphabetSoup(seed, 4000), tarn);
});
