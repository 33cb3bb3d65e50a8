// The reusable parser: arrays sized by input length in memory it keeps (scratch_arrays.hpp), file
// bytes in a kept buffer.
#include "tarn/parser.hpp"

#include <sys/stat.h>

#include "file_reading.hpp"
#include "reservation.hpp"
#include "scratch_arrays.hpp"

namespace tarn {

struct Parser::State {
  explicit State(const Engine& e) : engine(e) {}

  BeatmapView run(std::span<const unsigned char> bytes, const ParseOptions& options);

  Engine engine;
  ScratchArrays arrays{/*huge_pages=*/true};
  Reservation file_bytes;  // Buffer::kMapFrom bytes, for files read whole
  Buffer other;            // a mapped file, or a pipe or device read to its end
  BeatmapView view;
};

BeatmapView Parser::State::run(std::span<const unsigned char> bytes, const ParseOptions& options) {
  Beatmap& r = view.engine_record();
  arrays.prepare(bytes, options.defaults, engine.backend(), r);
  engine.descriptor().parse(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &r, options.flags,
                            0);
  view.input_ = bytes;
  view.backend_ = engine.backend();
  view.parsed_with_ = options;
  return view;
}

Parser::Parser(const Engine& engine) : state_(std::make_unique<State>(engine)) {}
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;
Parser::~Parser() = default;

const Engine& Parser::engine() const noexcept { return state_->engine; }

BeatmapView Parser::parse(std::span<const unsigned char> bytes, const ParseOptions& options) {
  return state_->run(bytes, options);
}

BeatmapView Parser::parse(std::string_view text, const ParseOptions& options) {
  return state_->run({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, options);
}

BeatmapView Parser::parse_file(const std::filesystem::path& path, const ParseOptions& options) {
  State& s = *state_;
  s.other = Buffer{};
  // Opened once, whichever way it is read: a named pipe opened again after its writer has gone
  // would wait for another writer, and its bytes would be lost.
  struct stat st {};
  const files::FileDescriptor file = files::open_for_reading(path, st);
  const bool regular = S_ISREG(st.st_mode);
  const auto size = static_cast<std::size_t>(st.st_size);
  if (Buffer::taking(regular, size) != Buffer::Taking::ReadWhole) {
    // Large files mapped; pipes, devices and files of no reported size (as /proc reports its
    // files) read to their end: as Buffer::open_file takes them.
    s.other = Buffer::take_open_file(file.fd, regular, size, path);
    return s.run(s.other.bytes(), options);
  }
  // Huge pages where the system allows them: the buffer is made ready with one fault, not one
  // per 4 KiB of the largest file.
  s.file_bytes.reserve(Buffer::kMapFrom, /*huge_pages=*/true);
  auto* const data = reinterpret_cast<unsigned char*>(s.file_bytes.data());
  return s.run({data, files::read_up_to(file.fd, data, size, path)}, options);
}

}  // namespace tarn
