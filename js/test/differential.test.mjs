// The SIMD build and the byte-loop build give identical records for every input: the committed
// and generated inputs, then a fuzz-style run of mutated inputs for a bounded time
// (TARN_JS_FUZZ_SECONDS, default 15).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { load } from '../src/index.js';
import { recordDifferences } from './compare.mjs';
import { allInputs, fileInputs, generatedMap, random } from './inputs.mjs';

const simd = await load({ build: 'simd' });
const bytes = await load({ build: 'bytes' });

function expectSame(name, input) {
  const a = simd.parse(input);
  const b = bytes.parse(input);
  assert.deepEqual(recordDifferences(simd.schema, a, b), [], name);
  return a;
}

test('the builds are the ones asked for', () => {
  assert.equal(simd.build, 'simd');
  assert.equal(bytes.build, 'bytes');
  assert.deepEqual(simd.schema, bytes.schema);
});

test('SIMD and byte-loop builds give identical records on the differential inputs', () => {
  let objects = 0;
  for (const { name, bytes: input } of allInputs()) objects += expectSame(name, input).hitObjects.count;
  assert.ok(objects > 20000, `the inputs hold objects (${objects})`);
});

// Every prefix of a dense map ends a line, a field or a number at each possible place, with the
// end of the input at every distance from a 32-byte block boundary.
test('identical records for every prefix of a map', () => {
  const map = generatedMap(99, 12);
  for (let n = 0; n <= map.length; ++n) expectSame(`prefix ${n}`, map.subarray(0, n));
});

test('identical records on mutated inputs (fuzz-style, bounded time)', () => {
  const seconds = Number(process.env.TARN_JS_FUZZ_SECONDS ?? 15);
  const seeds = [...fileInputs().map((i) => i.bytes), generatedMap(7, 60), generatedMap(8, 60)];
  const r = random(12345);
  const pieces = ['\n', '\r', ',', '|', ':', '.', '-', ' ', '\t', 'B', '[HitObjects]\n', '1e9',
    'nan', '\u00a0', '\0', '99999999999999999999', '0.5'].map((s) => new TextEncoder().encode(s));
  const end = Date.now() + seconds * 1000;
  let runs = 0;
  while (Date.now() < end) {
    let input = Uint8Array.from(r.pick(seeds));
    for (let m = 0; m < 1 + r.below(8); ++m) {
      const at = input.length === 0 ? 0 : r.below(input.length);
      switch (r.below(4)) {
        case 0: // change a byte
          if (input.length) input[at] = r.below(256);
          break;
        case 1: { // insert a piece
          const piece = r.pick(pieces);
          const next = new Uint8Array(input.length + piece.length);
          next.set(input.subarray(0, at));
          next.set(piece, at);
          next.set(input.subarray(at), at + piece.length);
          input = next;
          break;
        }
        case 2: // cut the end
          input = input.slice(0, at);
          break;
        default: { // splice in a run of another seed
          const other = r.pick(seeds);
          const from = other.length ? r.below(other.length) : 0;
          const run = other.subarray(from, from + r.below(200));
          const next = new Uint8Array(input.length + run.length);
          next.set(input.subarray(0, at));
          next.set(run, at);
          next.set(input.subarray(at), at + run.length);
          input = next;
        }
      }
    }
    expectSame(`mutation ${runs}`, input);
    ++runs;
  }
  console.log(`# differential fuzz: ${runs} inputs in ${seconds} s`);
});
