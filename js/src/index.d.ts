// The package's API. The shapes of the map's fields and columns are generated from the record's
// lists into record.d.ts.
import type {
  BeatmapArrays,
  BeatmapElements,
  BeatmapFields,
  DerivedColumns,
  DerivedValues,
  GeometryColumns,
  HitObjectsElement,
  ObjectGeometryValues,
  PathSegmentsElement,
  SlidersElement,
} from './record.js';

export * from './record.js';

export type Build = 'simd' | 'bytes';
export type HitObjectKind = 'circle' | 'slider' | 'spinner' | 'hold' | 'none';
export type Input = Uint8Array | ArrayBuffer | SharedArrayBuffer | ArrayBufferView | string;

export interface ParseOptions {
  /** Also work out the derived timing of every object (map.derived). Default false. */
  derived?: boolean;
  /** Also work out the slider geometry: paths, events, end positions (map.geometry). Default false. */
  geometry?: boolean;
}

export interface LoadOptions {
  /** 'auto' (default): 'simd' when the runtime validates the SIMD module, else 'bytes'. */
  build?: Build | 'auto';
  /** The module's bytes or URL, instead of the package's own file. */
  module?: Uint8Array | ArrayBuffer | URL | string;
}

export interface SliderWithPath extends SlidersElement {
  points: Array<[number, number]>;
  segments: PathSegmentsElement[];
}

export interface HitObject extends HitObjectsElement {
  kind: HitObjectKind;
  slider?: SliderWithPath;
  derived?: DerivedValues;
  geometry?: ObjectGeometryValues;
}

export declare class Beatmap {
  /** Lines of the input, as the sizing pass counts them. */
  lines: number;
  /** The input starts like a .osu file (a version line or a section header). */
  looksLikeBeatmap: boolean;
  /** Present when parsed with { derived: true }. */
  derived?: DerivedColumns;
  /** Present when parsed with { geometry: true }. */
  geometry?: GeometryColumns;
  /** @throws TypeError when the map was parsed without { geometry: true }. */
  geometryAt(index: number): ObjectGeometryValues;
  elementAt<K extends keyof BeatmapElements>(array: K, index: number): BeatmapElements[K];
  objectAt(index: number): HitObject;
}
export interface Beatmap extends BeatmapFields, BeatmapArrays {}

export interface SchemaField {
  name: string;
  key: string;
  kind: string;
  offset: number;
  size: number;
  column?: number;
}
export interface Schema {
  recordSize: number;
  inputLimit: number;
  settings: SchemaField[];
  counters: SchemaField[];
  arrays: Array<{ name: string; key: string; kind: string; elementSize: number; fields: SchemaField[] }>;
  derived: { elementSize: number; fields: SchemaField[]; flags: Array<{ name: string; bit: number }> };
  geometry: {
    objects: { elementSize: number; fields: SchemaField[] };
    pathPoints: { elementSize: number; fields: SchemaField[] };
    events: { elementSize: number; fields: SchemaField[] };
    flags: Array<{ name: string; bit: number }>;
    eventKinds: string[];
  };
  columnCount: number;
}

export declare class Tarn {
  readonly build: Build;
  readonly schema: Schema;
  /** Inputs longer than this (64 MiB) are refused with a RangeError. */
  readonly inputLimit: number;
  /** @throws TypeError for an input of another type; RangeError for one over inputLimit. */
  parse(input: Input, options?: ParseOptions): Beatmap;
}

export declare function load(options?: LoadOptions): Promise<Tarn>;
export declare function init(options?: LoadOptions): Promise<Tarn>;
export declare function parse(input: Input, options?: ParseOptions): Beatmap;
export declare function simdSupported(): Promise<boolean>;
export declare function hitObjectKind(type: number): HitObjectKind;
