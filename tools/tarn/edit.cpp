// tarn edit: the common edits from the command line: settings by name (--set Key=Value, the
// record's own field names) and a shift of every time (--shift MS). The result goes to standard
// output, to -o, or back into the file with -i; a value the field cannot hold, or an edit the
// format cannot express, is an error and nothing is written.
#include <charconv>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "tarn/editable.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"

namespace tarn::tool {
namespace {

// The whole of the value must be a number of type T. Since std::from_chars stops at the first
// character it cannot use, the end check turns down "5x", and "1.5" for an integer field; an empty
// value, a leading space or plus sign, and a number out of T's range fail too.
template <typename T>
T read_number(std::string_view key, std::string_view value) {
  T out{};
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (error != std::errc() || end != value.data() + value.size())
    throw std::invalid_argument("--set " + std::string(key) + ": \"" + std::string(value) +
                                "\" is not a number of that field's kind");
  return out;
}

// Splits at the first equals sign only, so "Title=a=b" sets Title to "a=b", and "Title=" passes an
// empty value on.
void apply_setting(EditableBeatmap& map, std::string_view assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos)
    throw std::invalid_argument("--set takes Key=Value; got \"" + std::string(assignment) + "\"");
  const std::string_view key = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  bool found = false;
  // The visitor is called with a differently typed field each time, so the kind is a compile-time
  // constant and only the branch that fits the slot's type is instantiated. The early return skips
  // one field, not the whole visit, which is why the match is recorded in a variable outside.
  visit_settings([&](auto field) {
    if (field.name != key) return;
    found = true;
    auto& slot = field.of(map.fields);
    constexpr FieldKind kind = decltype(field)::kind;
    if constexpr (kind == FieldKind::Text) {
      map.set_text(slot, value);
    } else if constexpr (kind == FieldKind::Bool) {
      if (value == "1" || value == "true")
        slot = true;
      else if (value == "0" || value == "false")
        slot = false;
      else
        throw std::invalid_argument("--set " + std::string(key) + " takes 1, 0, true or false");
    } else if constexpr (kind == FieldKind::Single) {
      // Rounded to single precision first and then widened, so the slot holds exactly a float's
      // value: 0.7 is stored as 0.699999988079071, not as the double nearest to 0.7.
      slot = static_cast<double>(read_number<float>(key, value));
    } else {
      // The slot's own type picks the parser, and with it the accepted range.
      slot = read_number<std::remove_reference_t<decltype(slot)>>(key, value);
    }
  });
  if (!found)
    throw std::invalid_argument("--set: no setting named \"" + std::string(key) +
                                "\" (the record's field names: Title, ApproachRate, ...)");
}

}  // namespace

// Settings are applied in command-line order, so the last one given for a key wins, and the shift
// comes after all of them. Each failure past the option check and the engine load is thrown,
// reported by one of the handlers below and ends in the Unreadable return.
int run_edit(const EditOptions& options) {
  if (options.in_place && !options.output.empty()) {
    std::cerr << "tarn: -i and -o exclude each other\n";
    return Unreadable;
  }
  const std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;
  try {
    const ParsedBeatmap parsed = engine->parse_file(options.file);
    EditableBeatmap map = EditableBeatmap::from(parsed);
    for (const std::string& assignment : options.set) apply_setting(map, assignment);
    if (options.shift != 0) {
      // NaN compares unequal to 0, so it gets past the outer test and is stopped here together
      // with the infinities.
      if (!std::isfinite(options.shift)) throw std::invalid_argument("--shift takes a number");
      map.shift_times(options.shift);
    }
    // The full text is built before an output is touched, so a setting, shift or write error
    // leaves the target as it was.
    const std::string text = write(map, engine->descriptor());
    if (options.in_place)
      replace_file(options.file, text);
    else if (!options.output.empty())
      replace_file(options.output, text);
    else
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return Clean;
  } catch (const Error& e) {
    std::cerr << "tarn: " << e.what() << "\n";
  } catch (const WriteError& e) {
    std::cerr << "tarn: " << options.file.string() << ": " << e.what() << "\n";
  } catch (const std::invalid_argument& e) {
    std::cerr << "tarn: " << e.what() << "\n";
  }
  return Unreadable;
}

}  // namespace tarn::tool
