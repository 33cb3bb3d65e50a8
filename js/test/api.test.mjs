// The package's surface: wrong arguments, inputs over the limit, inputs that are no map, the
// build choice, the types checked against the schema, and the packed tarball installed offline
// into an empty project.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { init, load, parse, simdSupported } from '../src/index.js';
import { recordTypes } from '../tools/record-types.mjs';
import { random, root } from './inputs.mjs';

const example = readFileSync(join(root, 'examples/beatmaps/example.osu'));
const tarn = await load();

test('init picks the SIMD build where the runtime validates it, and can be told', async () => {
  assert.equal((await init()).build, (await simdSupported()) ? 'simd' : 'bytes');
  assert.equal((await init({ build: 'bytes' })).build, 'bytes');
  assert.equal(parse(example).hitObjects.count, 6);
  await assert.rejects(load({ build: 'avx' }), TypeError);
});

test('wrong arguments are TypeErrors', () => {
  for (const bad of [undefined, null, 42, {}, [1, 2], true]) {
    assert.throws(() => tarn.parse(bad), TypeError, String(bad));
  }
  assert.throws(() => tarn.parse(example, 'derived'), TypeError);
  assert.throws(() => tarn.parse(example).elementAt('nothing', 0), TypeError);
  assert.throws(() => tarn.parse(example).objectAt(6), RangeError);
});

test('an input over the limit is a RangeError; one at it parses', () => {
  assert.equal(tarn.inputLimit, 64 * 1024 * 1024);
  assert.throws(() => tarn.parse(new Uint8Array(200 * 1024 * 1024)), RangeError);
  const atLimit = new Uint8Array(tarn.inputLimit).fill(0x20);
  assert.equal(tarn.parse(atLimit).hitObjects.count, 0);
});

test('every kind of input gives the same record', () => {
  const fromBytes = tarn.parse(example);
  const text = new TextDecoder().decode(example);
  const forms = [example.buffer.slice(example.byteOffset, example.byteOffset + example.length),
    text, new DataView(example.buffer, example.byteOffset, example.length)];
  for (const form of forms) {
    const map = tarn.parse(form);
    assert.equal(map.title, fromBytes.title);
    assert.equal(map.titleUnicode, fromBytes.titleUnicode);
    assert.deepEqual(map.hitObjects.time, fromBytes.hitObjects.time);
  }
});

test('inputs that are no map parse to an empty record, never a crash', () => {
  const r = random(3);
  const noise = Uint8Array.from({ length: 100000 }, () => r.below(256));
  const cases = {
    empty: new Uint8Array(0),
    noise,
    'a PNG header': Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]),
    // Lone surrogates are encoded as U+FFFD, as TextEncoder does.
    'lone surrogates': 'osu file format v14\n[Metadata]\nTitle:a\ud800b\udc00\n',
  };
  for (const [name, input] of Object.entries(cases)) {
    const map = tarn.parse(input);
    assert.equal(typeof map.errorCount, 'number', name);
  }
  assert.equal(tarn.parse(cases.empty).looksLikeBeatmap, false);
  assert.equal(tarn.parse(cases['lone surrogates']).title, 'a\uFFFDb\uFFFD');
});

test('the columns are copies that outlive later parses and memory growth', () => {
  const first = tarn.parse(example);
  const times = Array.from(first.hitObjects.time);
  tarn.parse(new Uint8Array(8 * 1024 * 1024).fill(0x31)); // grows the module's memory
  assert.deepEqual(Array.from(first.hitObjects.time), times);
  assert.equal(first.hitObjects.hitSample.length, 6);
  // Text is decoded lazily from the package's own copy of the input, not the caller's bytes
  // (a Node Buffer here, whose own slice() would be a view).
  const input = Buffer.from(example);
  const map = tarn.parse(input);
  input.fill(0x41);
  assert.equal(map.hitObjects.hitSample[0], '0:0:0:0:');
});

// Derived timing and geometry are worked out after the parse, in calls that may grow the module's
// memory themselves: a fresh module's first large map makes them do so.
test('derived timing and geometry survive memory growing while they are computed', async () => {
  const fresh = await load({ build: 'bytes' });
  const lines = ['osu file format v14', '[TimingPoints]', '0,500,4,2,1,60,1,0', '[HitObjects]'];
  for (let i = 0; i < 200000; ++i) lines.push(i % 2 ? `${i % 512},100,${i},1,0` : `${i % 512},100,${i},2,0,L|300:300,1,100`);
  const map = fresh.parse(lines.join('\n'), { derived: true, geometry: true });
  assert.equal(map.hitObjects.count, 200000);
  assert.equal(map.derived.endTime.length, 200000);
  assert.equal(map.derived.endTime[1], 1);
  assert.equal(map.geometry.objects.count, 200000);
  assert.equal(map.geometryAt(0).path.at(-1)[2], 100);
});

test('objectAt gives kinds, sliders with their points and derived timing', () => {
  const map = tarn.parse(example, { derived: true });
  const kinds = Array.from({ length: map.hitObjects.count }, (_, i) => map.objectAt(i).kind);
  assert.ok(kinds.includes('slider') && kinds.includes('circle'), kinds.join());
  const slider = map.objectAt(kinds.indexOf('slider'));
  assert.equal(slider.slider.points.length, slider.slider.pointCount);
  assert.ok(slider.derived.endTime > slider.time);
});

test('the TypeScript declarations match the schema', () => {
  const committed = readFileSync(fileURLToPath(new URL('../src/record.d.ts', import.meta.url)), 'utf8');
  assert.equal(committed, recordTypes(tarn.schema),
    'src/record.d.ts is stale: run node tools/record-types.mjs');
  // Every field of the schema is in it.
  for (const array of tarn.schema.arrays) {
    for (const f of array.fields) assert.match(committed, new RegExp(`\\b${f.key}: `));
  }
});

test('npm pack gives a tarball that installs offline into an empty project and works', () => {
  const dir = mkdtempSync(join(tmpdir(), 'tarn-pack-'));
  try {
    const packageDir = fileURLToPath(new URL('..', import.meta.url));
    const npm = { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] };
    const tarball = execFileSync('npm', ['pack', '--silent', '--pack-destination', dir, packageDir], npm).trim();
    const project = join(dir, 'project');
    execFileSync('mkdir', [project]);
    writeFileSync(join(project, 'package.json'), '{"name":"consumer","private":true,"type":"module"}');
    execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', join(dir, tarball)], { ...npm, cwd: project });
    writeFileSync(join(project, 'main.js'), `
      import { init, parse } from 'tarn';
      import { readFileSync } from 'node:fs';
      const tarn = await init();
      const map = parse(readFileSync(process.argv[2]));
      console.log(tarn.build, map.title, map.hitObjects.count, map.hitObjects.time.constructor.name);
    `);
    const out = execFileSync('node', ['main.js', join(root, 'examples/beatmaps/example.osu')], { ...npm, cwd: project });
    assert.match(out, /^(simd|bytes) Tarn Test Track 6 Float64Array$/m);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
