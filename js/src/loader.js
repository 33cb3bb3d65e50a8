// Instantiates one of the package's WebAssembly modules. They are standalone modules (no
// emscripten JavaScript glue): their only imports are a few system calls the C library links in
// and never makes on the paths the package uses, so each gets a stub that fails loudly.

const BUILD_FILES = { simd: 'tarn-simd.wasm', bytes: 'tarn-bytes.wasm' };

// The modules ship in ../wasm/ beside src/.
export function moduleUrl(build) {
  const file = BUILD_FILES[build];
  if (file === undefined) {
    throw new TypeError(`tarn: unknown build ${JSON.stringify(build)} (use "simd" or "bytes")`);
  }
  return new URL(`../wasm/${file}`, import.meta.url);
}

// The bytes of a module: from the file system under Node (file: URLs), else by fetch.
export async function fetchModuleBytes(url) {
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    const { fileURLToPath } = await import('node:url');
    return readFile(fileURLToPath(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`tarn: cannot load ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function stubImports(module) {
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') throw new Error(`tarn: the module imports a ${kind} ${name}.${field}`);
    imports[name] ??= {};
    if (field === 'emscripten_notify_memory_growth') {
      // Every view of memory is taken afresh after each call into the module.
      imports[name][field] = () => {};
    } else if (field === 'proc_exit') {
      imports[name][field] = (code) => {
        throw new Error(`tarn: the WebAssembly module stopped (exit ${code})`);
      };
    } else {
      imports[name][field] = () => {
        throw new Error(`tarn: the WebAssembly module called ${name}.${field}, which it never should`);
      };
    }
  }
  return imports;
}

// Compiles and instantiates module bytes; returns the instance's exports.
export async function instantiate(bytes) {
  const module = await WebAssembly.compile(bytes);
  const instance = await WebAssembly.instantiate(module, stubImports(module));
  const exports = instance.exports;
  // A reactor module runs its static constructors here.
  if (typeof exports._initialize === 'function') exports._initialize();
  return exports;
}
