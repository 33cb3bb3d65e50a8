// Throughput of the two WebAssembly builds against the native AVX2 build, in one run, on the
// benchmark corpora (scripts/bench.sh --prepare-only writes them and builds the native harness):
//
//   node js/bench/throughput.mjs [--seconds=S] [--corpus=DIR]
//
// For each build and corpus: MB/s of parse() as a user calls it (sizing pass, engine, columns
// copied out to typed arrays) and of the engine call alone (the same thing the native harness
// times); then the time of parse() on a 1 MB map. The native figures come from the harness,
// run from here with a filter.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { load } from '../src/index.js';
import { fetchModuleBytes, instantiate, moduleUrl } from '../src/loader.js';

const root = fileURLToPath(new URL('../../', import.meta.url));
const arg = (name, fallback) =>
  process.argv.find((a) => a.startsWith(`--${name}=`))?.split('=')[1] ?? fallback;
const seconds = Number(arg('seconds', '1'));
const corpus = arg('corpus', join(root, 'build-bench/corpus'));
const harness = join(root, 'build-bench/bench/tarn_bench');
const CORPORA = ['realistic', 'shape-mix'];

if (!existsSync(join(corpus, 'manifest.txt'))) {
  console.error(`no corpus in ${corpus}: run scripts/bench.sh --prepare-only first`);
  process.exit(2);
}
const manifest = new Map(readFileSync(join(corpus, 'manifest.txt'), 'utf8').trim().split('\n')
  .map((line) => line.split('\t')).map(([name, ...files]) => [name, files]));
const filesOf = (name) => manifest.get(name).map((f) => readFileSync(join(corpus, f)));

// Runs pass() over and over for about `seconds`; returns seconds per pass (best of 3 rounds).
function timePerPass(pass) {
  pass();
  let best = Infinity;
  for (let round = 0; round < 3; ++round) {
    let passes = 0;
    const start = performance.now();
    let now = start;
    while (now - start < (seconds * 1000) / 3 || passes < 2) {
      pass();
      ++passes;
      now = performance.now();
    }
    best = Math.min(best, (now - start) / 1000 / passes);
  }
  return best;
}

const results = {};
for (const build of ['bytes', 'simd']) {
  const tarn = await load({ build });
  const ex = await instantiate(await fetchModuleBytes(moduleUrl(build)));
  for (const name of CORPORA) {
    const files = filesOf(name);
    const bytes = files.reduce((n, f) => n + f.length, 0);
    const full = timePerPass(() => { for (const f of files) tarn.parse(f); });
    // The engine alone: per file, the best of a few calls into the arrays of its parse.
    let engine = 0;
    for (const f of files) {
      const at = ex.tarn_wasm_alloc(f.length);
      new Uint8Array(ex.memory.buffer, at, f.length).set(f);
      ex.tarn_wasm_parse(at, f.length, 0);
      let best = Infinity;
      for (let k = 0; k < 5; ++k) {
        const start = performance.now();
        ex.tarn_wasm_engine_only(at, f.length);
        best = Math.min(best, performance.now() - start);
      }
      engine += best / 1000;
      ex.tarn_wasm_release();
      ex.tarn_wasm_free(at);
    }
    results[`${name}/${build}`] = { parse: bytes / full / 1e6, engine: bytes / engine / 1e6 };
  }
}

const native = {};
if (existsSync(harness)) {
  const dir = mkdtempSync(join(tmpdir(), 'tarn-bench-'));
  const out = join(dir, 'native.json');
  execFileSync(harness, [`--corpus=${corpus}`, '--benchmark_filter=^(realistic|shape-mix)/(vector|scalar)$',
    `--benchmark_out=${out}`, '--benchmark_out_format=json', `--benchmark_min_time=${Math.max(0.2, seconds / 2)}`],
  { stdio: 'ignore' });
  for (const b of JSON.parse(readFileSync(out, 'utf8')).benchmarks) native[b.name] = b.bytes_per_second / 1e6;
  rmSync(dir, { recursive: true, force: true });
} else {
  console.log(`(no native harness at ${harness}: run scripts/bench.sh --prepare-only)`);
}

const f = (x) => (x === undefined ? '     -' : x.toFixed(0).padStart(6));
console.log('MB/s            engine: native AVX2  native scalar  wasm SIMD  wasm bytes | parse(): wasm SIMD  wasm bytes');
for (const name of CORPORA) {
  const s = results[`${name}/simd`];
  const b = results[`${name}/bytes`];
  console.log(`${name.padEnd(12)}            ${f(native[`${name}/vector`])}         ${f(native[`${name}/scalar`])}     ${f(s.engine)}      ${f(b.engine)} |            ${f(s.parse)}      ${f(b.parse)}`);
  console.log(`${''.padEnd(12)}  wasm SIMD / wasm bytes: engine ${(s.engine / b.engine).toFixed(2)}x, parse() ${(s.parse / b.parse).toFixed(2)}x` +
    (native[`${name}/vector`] ? `; wasm SIMD engine / native AVX2: ${(100 * s.engine / native[`${name}/vector`]).toFixed(0)} %` : ''));
}

// parse() of a 1 MB map, columns included: the realistic file nearest 1 MB.
const all = filesOf('realistic');
const big = all.reduce((a, b) => (Math.abs(b.length - 1e6) < Math.abs(a.length - 1e6) ? b : a));
for (const build of ['simd', 'bytes']) {
  const tarn = await load({ build });
  const times = [];
  for (let i = 0; i < 30; ++i) {
    const start = performance.now();
    tarn.parse(big);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  console.log(`parse() of a ${(big.length / 1e6).toFixed(2)} MB map, ${build}: median ${times[15].toFixed(2)} ms, best ${times[0].toFixed(2)} ms`);
}
