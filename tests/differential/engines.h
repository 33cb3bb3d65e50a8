// Opens one engine build from its shared object. Both builds export the same symbol, so each is
// opened on its own (RTLD_LOCAL) and reached only through its descriptor; nothing is unloaded.
#pragma once

#include <dlfcn.h>

#include <string>

#include "tarn/engine.h"

namespace tarn::test {

// The build's parse function, or nullptr with the reason in *error.
inline ParseFunction load_engine(const char* path, std::string* error) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<EngineEntryFunction>(dlsym(library, TARN_ENGINE_SYMBOL));
  const EngineDescriptor* engine = entry != nullptr ? entry() : nullptr;
  if (engine == nullptr || engine->abi_version != TARN_ABI_VERSION || engine->parse == nullptr) {
    *error = std::string(path) + " has no compatible " TARN_ENGINE_SYMBOL;
    return nullptr;
  }
  return engine->parse;
}

}  // namespace tarn::test
