// Numbers as the writer writes them: the shortest text that the engine's readers turn back into
// the same value. The readers round decimal text correctly (to double, or to float for the fields
// read in single precision), so the shortest round-trip form of std::to_chars is that text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarn::writing {

// Room enough for any number below (the longest, a double's shortest form, takes 24 bytes).
inline constexpr std::size_t kNumberRoom = 32;

// Each writes the number at p, which has kNumberRoom bytes of room, and returns its end.
char* put_integer(char* p, int64_t value);
char* put_double(char* p, double value);
char* put_float(char* p, float value);

// A string appended to through a pointer: room is made ahead in steps, so that a line of many
// short fields costs no size bookkeeping per field. The string holds what was put once the
// appender is gone (or after finish()).
class Appender {
 public:
  explicit Appender(std::string& out) : out_(out), at_(out.size()) {}
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  ~Appender() { finish(); }

  // Where the next n bytes go; commit(end) keeps what was written up to end.
  char* room(std::size_t n) {
    if (out_.size() - at_ < n) out_.resize(at_ + std::max<std::size_t>(n, kStep));
    return out_.data() + at_;
  }
  void commit(const char* end) { at_ = static_cast<std::size_t>(end - out_.data()); }
  // The length of the string with what was put so far.
  std::size_t size() const { return at_; }

  void put(char c) {
    char* p = room(1);
    *p = c;
    commit(p + 1);
  }
  void put(std::string_view text) {
    char* p = room(text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    commit(p + text.size());
  }
  void integer(int64_t value) { commit(put_integer(room(kNumberRoom), value)); }
  void real(double value) { commit(put_double(room(kNumberRoom), value)); }
  void real(float value) { commit(put_float(room(kNumberRoom), value)); }

  void finish() { out_.resize(at_); }

 private:
  static constexpr std::size_t kStep = 512;
  std::string& out_;
  std::size_t at_;
};

void append_integer(std::string& out, int64_t value);
// Shortest form that reads back as this double ("100", "0.5", "1e-07").
void append_double(std::string& out, double value);
// Shortest form that reads back as this float.
void append_float(std::string& out, float value);
// A double holding a value read in single precision: the float's shortest form when the value is
// a float widened, else the double's (which then reads back rounded: the writer's check refuses).
void append_single(std::string& out, double value);

}  // namespace tarn::writing
