// Finding, loading and checking an engine build. The search order is documented in
// tarn/engine.hpp.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "fork_safe.hpp"
#include "tarn/engine.hpp"
#include "tarn/error.hpp"

#ifndef TARN_INSTALL_LIBDIR
#define TARN_INSTALL_LIBDIR ""
#endif
#ifndef TARN_BINDIR_TO_LIBDIR
#define TARN_BINDIR_TO_LIBDIR "../lib"
#endif

namespace tarn {
namespace fs = std::filesystem;

std::string_view to_string(Backend backend) noexcept {
  return backend == Backend::Avx2 ? "avx2" : "scalar";
}

std::string_view library_name(Backend backend) noexcept {
  return backend == Backend::Avx2 ? "libtarn_engine_avx2.so" : "libtarn_engine_scalar.so";
}

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

fs::path host_library_directory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&library_name), &info) && info.dli_fname &&
      info.dli_fname[0] != '\0')
    return fs::path(info.dli_fname).parent_path();
  return {};
}

fs::path executable_directory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

// Where to look for one build, in order; a bare file name means the loader's own search.
std::vector<fs::path> candidates(Backend backend, const EngineOptions& options) {
  const fs::path name{std::string(library_name(backend))};
  if (!options.directory.empty()) return {options.directory / name};
  if (std::string dir = environment("TARN_ENGINE_DIR"); !dir.empty()) return {fs::path(dir) / name};
  std::vector<fs::path> list;
  auto add_directory = [&](const fs::path& dir) {
    if (dir.empty()) return;
    fs::path file = (dir / name).lexically_normal();
    for (const fs::path& known : list)
      if (known == file) return;
    list.push_back(std::move(file));
  };
  add_directory(host_library_directory());
  const fs::path exe_dir = executable_directory();
  add_directory(exe_dir);
  if (!exe_dir.empty()) add_directory(exe_dir / TARN_BINDIR_TO_LIBDIR);
  add_directory(fs::path(TARN_INSTALL_LIBDIR));
  list.push_back(name);
  return list;
}

struct Loaded {
  std::shared_ptr<void> library;
  const EngineDescriptor* descriptor = nullptr;
  fs::path path;
};

// Loads one file; on failure returns nothing and appends the reason to `reasons`.
Loaded try_load(const fs::path& file, std::string& reasons) {
  const bool bare = !file.has_parent_path();
  if (!bare) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      reasons += "\n  " + file.string() + ": not found";
      return {};
    }
  }
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    reasons += "\n  " + file.string() + ": " + (why ? why : "cannot be loaded");
    return {};
  }
  std::shared_ptr<void> library(handle, [](void* h) { dlclose(h); });
  auto entry = reinterpret_cast<EngineEntryFunction>(dlsym(handle, TARN_ENGINE_SYMBOL));
  if (!entry)
    throw Error(ErrorCode::EngineInvalid,
                file.string() + ": no " TARN_ENGINE_SYMBOL " symbol; not a Tarn engine", file);
  const EngineDescriptor* descriptor = entry();
  if (!descriptor || descriptor->abi_version != TARN_ABI_VERSION || !descriptor->parse)
    throw Error(ErrorCode::EngineInvalid,
                file.string() + ": engine ABI version " +
                    (descriptor ? std::to_string(descriptor->abi_version) : "(none)") +
                    ", this host needs " + std::to_string(TARN_ABI_VERSION),
                file);
  fs::path where = file;
  if (bare) {
    // Report where the loader found it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(entry), &info) && info.dli_fname)
      where = info.dli_fname;
  }
  return {std::move(library), descriptor, std::move(where)};
}

std::optional<Backend> backend_from_environment() {
  const std::string value = environment("TARN_BACKEND");
  if (value == "scalar") return Backend::Scalar;
  if (value == "avx2") return Backend::Avx2;
  return std::nullopt;  // unset, empty, "auto" or unknown: choose by the processor
}

[[noreturn]] void throw_unsupported(const fs::path& path) {
  throw Error(ErrorCode::BackendUnsupported,
              "the AVX2 engine build was requested, but this processor or operating system "
              "does not support AVX2 (use the scalar build)",
              path);
}

}  // namespace

Engine Engine::load(const EngineOptions& options) {
  std::optional<Backend> forced = options.backend;
  if (!forced && options.library.empty()) forced = backend_from_environment();

  if (!options.library.empty()) {
    // An explicit file: its build is the one asked for, else read from its name.
    const Backend backend = forced.value_or(
        options.library.filename().string().find("scalar") != std::string::npos ? Backend::Scalar
                                                                                : Backend::Avx2);
    if (backend == Backend::Avx2 && !cpu_supports_avx2()) throw_unsupported(options.library);
    std::string reasons;
    Loaded loaded = try_load(options.library, reasons);
    if (!loaded.descriptor)
      throw Error(ErrorCode::EngineNotFound, "cannot load the engine:" + reasons, options.library);
    Engine engine;
    engine.library_ = std::move(loaded.library);
    engine.descriptor_ = loaded.descriptor;
    engine.backend_ = backend;
    engine.path_ = std::move(loaded.path);
    return engine;
  }

  std::vector<Backend> order;
  if (forced) {
    if (*forced == Backend::Avx2 && !cpu_supports_avx2()) throw_unsupported({});
    order = {*forced};
  } else if (cpu_supports_avx2()) {
    order = {Backend::Avx2, Backend::Scalar};
  } else {
    order = {Backend::Scalar};
  }
  std::string reasons;
  for (Backend backend : order) {
    for (const fs::path& file : candidates(backend, options)) {
      Loaded loaded = try_load(file, reasons);
      if (!loaded.descriptor) continue;
      Engine engine;
      engine.library_ = std::move(loaded.library);
      engine.descriptor_ = loaded.descriptor;
      engine.backend_ = backend;
      engine.path_ = std::move(loaded.path);
      return engine;
    }
  }
  throw Error(ErrorCode::EngineNotFound,
              "cannot find the Tarn engine library; looked for:" + reasons +
                  "\n(set TARN_ENGINE_DIR to the directory holding " +
                  std::string(library_name(order.front())) + ")");
}

namespace {
// Never unloaded: threads may still parse while static objects are destroyed at exit. Loaded under
// a lock of its own rather than as a function's static: a fork while another thread loads it
// would leave that static's guard taken in the child, whose first parse would wait for ever;
// the lock is held across fork() instead (fork_safe.hpp), so a fork waits for the load to end.
std::atomic<const Engine*> shared_engine{nullptr};
fork_safe::Mutex& shared_engine_mutex = *new fork_safe::Mutex;
}  // namespace

const Engine& Engine::shared() {
  if (const Engine* engine = shared_engine.load(std::memory_order_acquire)) return *engine;
  std::lock_guard lock(shared_engine_mutex);
  const Engine* engine = shared_engine.load(std::memory_order_relaxed);
  if (!engine) {
    engine = new Engine(load());
    shared_engine.store(engine, std::memory_order_release);
  }
  return *engine;
}

}  // namespace tarn
