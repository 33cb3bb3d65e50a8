// tarn fmt: rewrites beatmaps in canonical form (every line the record models rewritten with the
// shortest numbers; comments, unknown lines and events the record does not model stay where they
// are), in place, to -o, or, with --check, only lists the files that would change.
#include <iostream>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "tarn/editable.hpp"
#include "tarn/writer.hpp"

namespace tarn::tool {

int run_fmt(const FmtOptions& options) {
  if (!options.output.empty() && options.files.size() != 1) {
    std::cerr << "tarn: -o takes one input file\n";
    return Unreadable;
  }
  const std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;
  int status = Clean;
  for (const std::filesystem::path& path : options.files) {
    std::string text;
    std::string_view input;
    try {
      const ParsedBeatmap parsed = engine->parse_file(path);
      WriteOptions canonical;
      canonical.canonical = true;
      text = write(EditableBeatmap::from(parsed), engine->descriptor(), canonical);
      input = {reinterpret_cast<const char*>(parsed.input().data()), parsed.input().size()};
      if (options.check) {
        if (text != input) {
          std::cout << path.string() << "\n";
          status = std::max(status, int{Rejected});
        }
        continue;
      }
      if (options.output.empty() && text == input) continue;  // nothing to rewrite
      replace_file(options.output.empty() ? path : options.output, text);
    } catch (const Error& e) {
      std::cerr << "tarn: " << e.what() << "\n";
      status = Unreadable;
    } catch (const WriteError& e) {
      std::cerr << "tarn: " << path.string() << ": " << e.what() << "\n";
      status = Unreadable;
    }
  }
  return status;
}

}  // namespace tarn::tool
