// Differences between two parses of the same input: every header field, counter and column, bit
// for bit (NaN payloads and the sign of zero included). The path counters say which reader took a
// line, which differs between the builds by design, and are not compared.
const PATH_COUNTERS = new Set(['HitObjectFastPathCount', 'HitObjectGeneralPathCount']);

function sameBits(a, b) {
  if (a.length !== b.length || a.constructor !== b.constructor) return false;
  const x = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
  const y = new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
  for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
  return true;
}

export function recordDifferences(schema, a, b) {
  const out = [];
  for (const f of [...schema.settings, ...schema.counters]) {
    if (PATH_COUNTERS.has(f.name)) continue;
    if (!Object.is(a[f.key], b[f.key])) out.push(`${f.name}: ${a[f.key]} != ${b[f.key]}`);
  }
  for (const array of schema.arrays) {
    const x = a[array.key];
    const y = b[array.key];
    if (x.count !== y.count) out.push(`${array.name}.count: ${x.count} != ${y.count}`);
    for (const f of array.fields) {
      const key = f.kind === 'Text' ? `${f.key}Spans` : f.key;
      if (!sameBits(x[key], y[key])) out.push(`${array.name}.${f.name} differs`);
    }
  }
  return out;
}
