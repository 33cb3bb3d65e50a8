// What the host API refuses at compile time: arguments whose bytes would die before the views of
// the result, and writes through a const result. Every refused form sits beside an accepted one
// built the same way, so that no check passes because its expression is wrong for another reason.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engines.h"

namespace tarn::test {
namespace {

using Bytes = std::vector<unsigned char>;

template <typename Arg>
constexpr bool engine_borrows = requires(const Engine& e, Arg&& a) {
  e.parse_borrowed(std::forward<Arg>(a));
};
template <typename Arg>
constexpr bool shortcut_borrows = requires(Arg&& a) {
  tarn::parse_borrowed(std::forward<Arg>(a));
};
template <typename Arg>
constexpr bool engine_takes = requires(const Engine& e, Arg&& a) {
  e.parse(std::forward<Arg>(a));
};
template <typename Arg>
constexpr bool shortcut_takes = requires(Arg&& a) {
  tarn::parse(std::forward<Arg>(a));
};

template <typename Arg>
constexpr bool borrows = engine_borrows<Arg>&& shortcut_borrows<Arg>;
template <typename Arg>
constexpr bool refuses_to_borrow = !engine_borrows<Arg> && !shortcut_borrows<Arg>;
template <typename Arg>
constexpr bool takes = engine_takes<Arg>&& shortcut_takes<Arg>;
template <typename Arg>
constexpr bool refuses_to_take = !engine_takes<Arg> && !shortcut_takes<Arg>;

// Borrowing: what the caller keeps (lvalues, views, string literals) is lent; a temporary owning
// container, const or not, is refused (parse_borrowed(std::string{...}),
// parse_borrowed(std::move(const_string))).
static_assert(borrows<std::string&> && borrows<const std::string&>);
static_assert(borrows<Bytes&> && borrows<const Bytes&>);
static_assert(borrows<std::string_view> && borrows<std::span<const unsigned char>>);
static_assert(borrows<const char*> && borrows<const char (&)[4]>);
static_assert(refuses_to_borrow<std::string> && refuses_to_borrow<const std::string>);
static_assert(refuses_to_borrow<Bytes> && refuses_to_borrow<const Bytes>);
static_assert(refuses_to_borrow<std::array<unsigned char, 4>>);
static_assert(refuses_to_borrow<Buffer>);

// Owning: only what is handed over. An lvalue, a const rvalue (std::move of a const string
// cannot move), a view, or a pointer such as tmp().c_str() does not compile.
static_assert(takes<std::string> && takes<Bytes> && takes<Buffer>);
static_assert(refuses_to_take<std::string&> && refuses_to_take<const std::string&>);
static_assert(refuses_to_take<const std::string> && refuses_to_take<const Bytes>);
static_assert(refuses_to_take<Bytes&>);
static_assert(refuses_to_take<std::string_view> && refuses_to_take<std::span<const unsigned char>>);
static_assert(refuses_to_take<const char*>);

// A const result reads, and cannot be written: the arrays are spans of const elements, and the
// record's fields leave out the arrays' own pointers.
template <typename Array>
constexpr bool const_elements = std::is_const_v<typename Array::element_type>&&
    std::is_same_v<Array, std::span<typename Array::element_type>>;
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().breaks())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().combo_colours())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().timing_points())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().hit_objects())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().sliders())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().path_segments())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().control_points())>);
static_assert(const_elements<decltype(std::declval<const ParsedBeatmap&>().velocity_presets())>);
static_assert(std::is_same_v<decltype(std::declval<const ParsedBeatmap&>().slider(HitObject{})),
                             const Slider*>);
// Each probe is a template of the result type, so that an invalid expression makes it false.
template <typename Map>
constexpr bool reads_fields = requires(const Map& m) {
  m->FormatVersion;
  m.record().ErrorCount;
  m.record().Title;
};
template <typename Map>
constexpr bool writes_a_field = requires(const Map& m) {
  m->FormatVersion = 3;
};
template <typename Map>
constexpr bool shows_array_pointers = requires(const Map& m) {
  m->HitObjects;
};
template <typename Map>
constexpr bool record_shows_array_pointers = requires(const Map& m) {
  m.record().ControlPoints.data;
};
template <typename Map>
constexpr bool record_converts_to_beatmap = requires(const Map& m) {
  static_cast<const Beatmap&>(m.record());
};
template <typename Map>
constexpr bool writes_an_element = requires(const Map& m) {
  m.hit_objects()[0].X = 1.0f;
};
// The probes see a write where one is possible: a result that handed out the engine's record.
struct WritableResult {
  Beatmap* operator->() const;
  Beatmap& record() const;
  std::span<HitObject> hit_objects() const;
};
static_assert(writes_a_field<WritableResult> && shows_array_pointers<WritableResult> &&
              record_shows_array_pointers<WritableResult> &&
              record_converts_to_beatmap<WritableResult> && writes_an_element<WritableResult>);

static_assert(reads_fields<ParsedBeatmap>);
static_assert(!writes_a_field<ParsedBeatmap>);
static_assert(!shows_array_pointers<ParsedBeatmap> && !record_shows_array_pointers<ParsedBeatmap>);
static_assert(!record_converts_to_beatmap<ParsedBeatmap>);
static_assert(!writes_an_element<ParsedBeatmap>);

// A view is taken from a result that lives on (a variable), never from a temporary one, whose
// arrays and input would go with it at the end of the statement
// (`const BeatmapView v = tarn::parse_file(path);`). Views copy and move among themselves.
template <typename From>
constexpr bool makes_view =
    std::is_constructible_v<BeatmapView, From>&& std::is_convertible_v<From, BeatmapView>;
template <typename From>
constexpr bool refuses_view =
    !std::is_constructible_v<BeatmapView, From> && !std::is_convertible_v<From, BeatmapView> &&
    !std::is_assignable_v<BeatmapView&, From>;
static_assert(makes_view<ParsedBeatmap&> && makes_view<const ParsedBeatmap&>);
static_assert(std::is_assignable_v<BeatmapView&, ParsedBeatmap&> &&
              std::is_assignable_v<BeatmapView&, const ParsedBeatmap&>);
static_assert(refuses_view<ParsedBeatmap> && refuses_view<const ParsedBeatmap>);
static_assert(makes_view<BeatmapView> && makes_view<const BeatmapView&>);
static_assert(std::is_assignable_v<BeatmapView&, BeatmapView>);
// Binding a temporary result to a reference keeps it alive, and stays allowed.
static_assert(std::is_convertible_v<ParsedBeatmap, const BeatmapView&>);

// Handing a string or vector over keeps its bytes where they are: no copy is made.
TEST(ParseOwnership, HandedOverContainersAreKeptNotCopied) {
  const Engine& engine = runnable_engines().front();
  std::string text = "osu file format v14\n[Metadata]\nTitle: Handed over\n";
  const unsigned char* where = reinterpret_cast<const unsigned char*>(text.data());
  const ParsedBeatmap from_string = engine.parse(std::move(text));
  EXPECT_TRUE(from_string.owns_input());
  EXPECT_EQ(from_string.input().data(), where);
  EXPECT_EQ(from_string.title(), "Handed over");

  Bytes bytes(from_string.input().begin(), from_string.input().end());
  const unsigned char* bytes_at = bytes.data();
  const ParsedBeatmap from_vector = engine.parse(std::move(bytes));
  EXPECT_EQ(from_vector.input().data(), bytes_at);
  EXPECT_EQ(from_vector.title(), "Handed over");

  // A string short enough to live inside the string object moves with it, and stays valid.
  const ParsedBeatmap short_text = engine.parse(std::string("[Events]\n0,0,a"));
  EXPECT_TRUE(short_text.owns_input());
  EXPECT_EQ(short_text.background_file(), "a");
  EXPECT_TRUE(engine.parse(Bytes{}).owns_input());
}

}  // namespace
}  // namespace tarn::test
