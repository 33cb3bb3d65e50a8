// The writer with the process-wide engine, and saving to a file: the host services over the pure
// writer (writer.cpp), which takes its reader as a descriptor and touches no file.
#include "tarn/engine.hpp"
#include "tarn/writer.hpp"

namespace tarn {

std::string write(const EditableBeatmap& map, const WriteOptions& options) {
  return write(map, Engine::shared().descriptor(), options);
}

void save(const EditableBeatmap& map, const std::filesystem::path& path,
          const WriteOptions& options) {
  const std::string text = write(map, options);  // throws before anything is created
  replace_file(path, text);
}

}  // namespace tarn
