// Tarn for JavaScript: the engine as a WebAssembly module, its record handed over as columns.
//
//   import { init, parse } from 'tarn';
//   await init();                       // the SIMD build where the runtime validates it
//   const map = parse(bytes);           // Uint8Array, ArrayBuffer or string
//   map.title; map.hitObjects.time;     // header fields, Float64Array columns, ...
//
// Every name below comes from the module's schema, which the module generates from the record's
// own lists: this file knows kinds (how a value is stored), never fields.

import { fetchModuleBytes, instantiate, moduleUrl } from './loader.js';
import { decodeText } from './text.js';

// Typed arrays of the packed columns, by kind.
const COLUMN_TYPES = {
  Int32: Int32Array,
  Int64: BigInt64Array,
  UInt8: Uint8Array,
  UInt16: Uint16Array,
  UInt32: Uint32Array,
  Bool: Uint8Array,
  Double: Float64Array,
  Single: Float64Array,
  Float: Float32Array,
  Letter: Uint8Array,
  Colour: Uint32Array,
  Text: Uint32Array, // start and length in the input, two values an element
};

// Bits of a hit object's Type that decide its kind, in the order they are tried.
const KIND_BITS = [
  [1, 'circle'],
  [2, 'slider'],
  [8, 'spinner'],
  [128, 'hold'],
];

/** The kind of a hit object from its Type: its first kind bit in the order circle, slider,
 *  spinner, hold; 'none' when it has none. */
export function hitObjectKind(type) {
  for (const [bit, name] of KIND_BITS) if (type & bit) return name;
  return 'none';
}

function readSetting(view, at, kind, input, inputBase) {
  switch (kind) {
    case 'Int32':
      return view.getInt32(at, true);
    case 'UInt8':
    case 'Letter':
      return view.getUint8(at);
    case 'UInt32':
    case 'Colour':
      return view.getUint32(at, true);
    case 'Bool':
      return view.getUint8(at) !== 0;
    case 'Double':
    case 'Single':
      return view.getFloat64(at, true);
    case 'Float':
      return view.getFloat32(at, true);
    case 'Int64': {
      const v = view.getBigInt64(at, true);
      return v >= BigInt(Number.MIN_SAFE_INTEGER) && v <= BigInt(Number.MAX_SAFE_INTEGER)
        ? Number(v)
        : v;
    }
    case 'Text': {
      const length = view.getUint32(at, true); // low half of the 64-bit length
      if (length === 0) return '';
      return decodeText(input, view.getUint32(at + 8, true) - inputBase, length);
    }
    default:
      throw new Error(`tarn: unknown kind ${kind}`);
  }
}

function toBytes(input) {
  if (typeof input === 'string') return { bytes: new TextEncoder().encode(input), owned: true };
  if (input instanceof Uint8Array) return { bytes: input, owned: false };
  if (input instanceof ArrayBuffer ||
      (typeof SharedArrayBuffer !== 'undefined' && input instanceof SharedArrayBuffer)) {
    return { bytes: new Uint8Array(input), owned: false };
  }
  if (ArrayBuffer.isView(input)) {
    return { bytes: new Uint8Array(input.buffer, input.byteOffset, input.byteLength), owned: false };
  }
  throw new TypeError(
    `tarn.parse: expected a Uint8Array, an ArrayBuffer or a string, got ${
      input === null ? 'null' : typeof input}`);
}

// One array of the record as columns. Text columns are decoded on first use.
function makeColumns(array, columns, input) {
  const out = { count: 0 };
  for (const field of array.fields) {
    const { data, count } = columns[field.column];
    out.count = count;
    if (field.kind === 'Text') {
      // Where each text lies in the input: start and length, two values an element.
      const spans = data;
      out[`${field.key}Spans`] = spans;
      let decoded = null;
      Object.defineProperty(out, field.key, {
        enumerable: true,
        get() {
          if (decoded === null) {
            decoded = new Array(count);
            for (let i = 0; i < count; ++i) decoded[i] = decodeText(input, spans[2 * i], spans[2 * i + 1]);
          }
          return decoded;
        },
      });
    } else {
      out[field.key] = data;
    }
  }
  return out;
}

/** A parsed map: header fields and counters as properties, arrays as column objects. */
export class Beatmap {
  #schema;
  constructor(schema) {
    this.#schema = schema;
  }

  /** Element i of an array (e.g. 'hitObjects') as a plain object, letters as strings. */
  elementAt(arrayKey, i) {
    const array = this.#schema.arrays.find((a) => a.key === arrayKey);
    if (array === undefined) throw new TypeError(`tarn: no array ${JSON.stringify(arrayKey)}`);
    const columns = this[arrayKey];
    if (!Number.isInteger(i) || i < 0 || i >= columns.count) {
      throw new RangeError(`tarn: ${arrayKey} has no element ${i} (count ${columns.count})`);
    }
    const object = {};
    for (const field of array.fields) {
      const v = columns[field.key][i];
      object[field.key] =
        field.kind === 'Letter' ? String.fromCharCode(v) : field.kind === 'Bool' ? v !== 0 : v;
    }
    return array.kind === 'Record' ? object : object.value;
  }

  /** Hit object i with its kind, its slider (points and segments) and, when the parse derived
   *  them, its derived timing. */
  objectAt(i) {
    const object = this.elementAt('hitObjects', i);
    object.kind = hitObjectKind(object.type);
    if (object.sliderIndex >= 0) {
      const slider = this.elementAt('sliders', object.sliderIndex);
      const points = this.controlPoints;
      slider.points = [];
      for (let k = slider.firstPoint; k < slider.firstPoint + slider.pointCount; ++k) {
        slider.points.push([points.x[k], points.y[k]]);
      }
      slider.segments = [];
      for (let k = slider.firstSegment; k < slider.firstSegment + slider.segmentCount; ++k) {
        slider.segments.push(this.elementAt('pathSegments', k));
      }
      object.slider = slider;
    }
    if (this.derived !== undefined) {
      const derived = {};
      for (const key of Object.keys(this.derived)) {
        if (key !== 'count') derived[key] = this.derived[key][i];
      }
      object.derived = derived;
    }
    if (this.geometry !== undefined) object.geometry = this.geometryAt(i);
    return object;
  }

  /** The geometry of hit object i (parsed with { geometry: true }): its end position, its path
   *  as [x, y, distance] points and its events, kinds named. */
  geometryAt(i) {
    const g = this.geometry;
    if (g === undefined) throw new TypeError('tarn: parse with { geometry: true } for geometry');
    const geometry = {};
    for (const key of Object.keys(g.objects)) if (key !== 'count') geometry[key] = g.objects[key][i];
    const { pathPoints: p, events: e } = g;
    geometry.path = [];
    for (let k = g.pathOffsets[i]; k < g.pathOffsets[i + 1]; ++k) geometry.path.push([p.x[k], p.y[k], p.distance[k]]);
    const kinds = this.#schema.geometry.eventKinds;
    geometry.events = [];
    for (let k = g.eventOffsets[i]; k < g.eventOffsets[i + 1]; ++k) {
      geometry.events.push({ kind: kinds[e.kind[k]], time: e.time[k], x: e.x[k], y: e.y[k], span: e.span[k] });
    }
    return geometry;
  }
}

/** One loaded module: parse() runs in it. */
export class Tarn {
  #exports;
  #columnTypes;
  constructor(exports, build) {
    this.#exports = exports;
    /** 'simd' or 'bytes'. */
    this.build = build;
    const at = exports.tarn_wasm_schema() >>> 0;
    const memory = new Uint8Array(exports.memory.buffer);
    const end = memory.indexOf(0, at);
    /** The record's shape as the module describes it. */
    this.schema = JSON.parse(new TextDecoder().decode(memory.subarray(at, end)));
    /** Inputs longer than this many bytes are refused with a RangeError. */
    this.inputLimit = this.schema.inputLimit;
    this.#columnTypes = [];
    for (const array of this.schema.arrays) {
      for (const field of array.fields) this.#columnTypes[field.column] = field;
    }
  }

  /**
   * Parses one .osu text. options.derived: also work out the derived timing of every object
   * (map.derived, columns); options.geometry: the slider geometry (map.geometry: paths, events,
   * end positions). Throws TypeError for an input of the wrong type, RangeError for one
   * longer than inputLimit.
   */
  parse(input, options = {}) {
    const { bytes, owned } = toBytes(input);
    if (options === null || typeof options !== 'object') {
      throw new TypeError('tarn.parse: options must be an object');
    }
    if (bytes.length > this.inputLimit) {
      throw new RangeError(
        `tarn.parse: input of ${bytes.length} bytes is over the limit of ${this.inputLimit} bytes`);
    }
    // The columns' text is decoded from the package's own copy: the caller may change theirs.
    // (Uint8Array's own slice: a Node Buffer's slice is a view, not a copy.)
    const text = owned ? bytes : Uint8Array.prototype.slice.call(bytes);
    const ex = this.#exports;
    // Addresses are unsigned: memory may grow past 2 GiB.
    const inputAt = ex.tarn_wasm_alloc(text.length) >>> 0;
    if (inputAt === 0) throw new RangeError('tarn.parse: out of WebAssembly memory');
    try {
      new Uint8Array(ex.memory.buffer, inputAt, text.length).set(text);
      const resultAt = ex.tarn_wasm_parse(inputAt, text.length, 0) >>> 0;
      if (resultAt === 0) throw new RangeError('tarn.parse: out of WebAssembly memory');
      // Memory may have grown during the parse: views are taken now.
      const buffer = ex.memory.buffer;
      const words = new Uint32Array(buffer, resultAt, 8);
      const [recordAt, columnsAt, columnCount, lines, looksLikeBeatmap, , packedAt, packedSize] = words;
      const view = new DataView(buffer);
      const map = new Beatmap(this.schema);
      for (const field of this.schema.settings) {
        map[field.key] = readSetting(view, recordAt + field.offset, field.kind, text, inputAt);
      }
      for (const field of this.schema.counters) {
        map[field.key] = readSetting(view, recordAt + field.offset, field.kind, text, inputAt);
      }
      const table = new Uint32Array(buffer, columnsAt, 2 * columnCount);
      // One copy of every column (the module's memory is reused by the next parse and may grow);
      // each column is a view into it.
      const packed = new Uint8Array(buffer, packedAt, packedSize).slice().buffer;
      const columns = new Array(columnCount);
      for (let c = 0; c < columnCount; ++c) {
        const field = this.#columnTypes[c];
        const Type = COLUMN_TYPES[field.kind];
        const lanes = field.kind === 'Text' ? 2 : 1;
        columns[c] = {
          data: new Type(packed, table[2 * c] - packedAt, lanes * table[2 * c + 1]),
          count: table[2 * c + 1],
        };
      }
      for (const array of this.schema.arrays) {
        map[array.key] = makeColumns(array, columns, text);
      }
      map.lines = lines;
      map.looksLikeBeatmap = looksLikeBeatmap !== 0;
      if (options.derived) map.derived = this.#derive(map.hitObjects.count);
      if (options.geometry) map.geometry = this.#geometry();
      return map;
    } finally {
      ex.tarn_wasm_release();
      ex.tarn_wasm_free(inputAt);
    }
  }

  // The derived timing of the parse held in the module, as columns.
  #derive(count) {
    const at = this.#exports.tarn_wasm_derive() >>> 0;
    // Taken after the call: memory may have grown during it.
    return readRecords(this.#exports.memory.buffer, at, count, this.schema.derived);
  }

  // The slider geometry of the parse held in the module: records as columns, offsets as is.
  #geometry() {
    const { geometry } = this.schema;
    const at = this.#exports.tarn_wasm_geometry() >>> 0;
    const buffer = this.#exports.memory.buffer;
    const [objects, objectCount, points, pointCount, pathOffsets, events, eventCount, eventOffsets] =
      new Uint32Array(buffer, at, 8);
    return {
      objects: readRecords(buffer, objects, objectCount, geometry.objects),
      pathPoints: readRecords(buffer, points, pointCount, geometry.pathPoints),
      pathOffsets: new Uint32Array(buffer, pathOffsets, objectCount + 1).slice(),
      events: readRecords(buffer, events, eventCount, geometry.events),
      eventOffsets: new Uint32Array(buffer, eventOffsets, objectCount + 1).slice(),
    };
  }
}

// Records of `elementSize` bytes at `at` in the module's memory, copied out field by field into
// columns (64-bit counts as exact doubles).
function readRecords(buffer, at, count, { elementSize, fields }) {
  const view = new DataView(buffer);
  const out = { count };
  for (const field of fields) {
    const Type = field.kind === 'Int64' ? Float64Array : COLUMN_TYPES[field.kind];
    const column = new Type(count);
    for (let i = 0, p = at + field.offset; i < count; ++i, p += elementSize) {
      switch (field.kind) {
        case 'Int32': column[i] = view.getInt32(p, true); break;
        case 'Double': column[i] = view.getFloat64(p, true); break;
        case 'Int64': column[i] = Number(view.getBigInt64(p, true)); break;
        case 'UInt16': column[i] = view.getUint16(p, true); break;
        case 'UInt8': column[i] = view.getUint8(p); break;
        default: throw new Error(`tarn: unknown record kind ${field.kind}`);
      }
    }
    out[field.key] = column;
  }
  return out;
}

/** Whether this runtime validates the SIMD build. */
export async function simdSupported() {
  return WebAssembly.validate(await fetchModuleBytes(moduleUrl('simd')));
}

/**
 * Loads a module. options.build: 'simd', 'bytes' or 'auto' (default: 'simd' when the runtime
 * validates it, else 'bytes'). options.module: the module's bytes or URL instead of the
 * package's own file.
 */
export async function load(options = {}) {
  const requested = options.build ?? 'auto';
  if (!['auto', 'simd', 'bytes'].includes(requested)) {
    throw new TypeError(`tarn.load: build must be "auto", "simd" or "bytes", got ${JSON.stringify(requested)}`);
  }
  let build = requested === 'auto' ? 'simd' : requested;
  let bytes;
  if (options.module instanceof URL || typeof options.module === 'string') {
    bytes = await fetchModuleBytes(new URL(options.module, import.meta.url));
  } else if (options.module !== undefined) {
    bytes = options.module;
  } else {
    bytes = await fetchModuleBytes(moduleUrl(build));
    if (requested === 'auto' && !WebAssembly.validate(bytes)) {
      build = 'bytes';
      bytes = await fetchModuleBytes(moduleUrl(build));
    }
  }
  return new Tarn(await instantiate(bytes), build);
}

let shared = null;

/** Loads the module parse() uses (see load); returns it. */
export async function init(options = {}) {
  shared = await load(options);
  return shared;
}

/** Parses with the module init() loaded. */
export function parse(input, options) {
  if (shared === null) throw new Error('tarn.parse: call `await init()` first');
  return shared.parse(input, options);
}
