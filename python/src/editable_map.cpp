// tarn.EditableMap: an editable copy of a parsed map for Python (Beatmap.edit()), and tarn.write
// for a map built from arrays. Settings are attributes by their snake-case names; each array is an
// owned, writable NumPy array of the record's dtype (replaced, not resized, by delete_rows and
// insert_rows, so a view taken earlier stays valid and keeps the old rows); the texts of elements
// (HitSample, EdgeSounds, EdgeSets), which the dtypes leave out, are read and set by index.
//
// The arrays are copied into the host's EditableBeatmap when the map is written; the writer's
// refusals (tarn::WriteError) become ValueError naming the element and field, and nothing is
// written then.
#include "editable_map.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "beatmap_result.hpp"
#include "record_arrays.hpp"
#include "tarn/editable.hpp"
#include "tarn/record_shape.hpp"
#include "tarn/writer.hpp"
#include "text_decoding.hpp"

namespace py = pybind11;

namespace tarn::python {
namespace {

// State is split between the two sides: settings are written straight into map.fields, while
// elements live in arrays and texts from load() until store() copies them back. In between, the
// vectors inside map may be out of date, so whatever reads them must call store() first. The
// engine pointer has to be set by whoever creates the struct, since to_bytes dereferences it.
struct EditableMap {
  EditableBeatmap map;
  const Engine* engine = nullptr;
  // One slot per array, in the order visit_arrays goes through them.
  py::array arrays[kArrayCount];
  // Each column should be as long as its array has rows; set_array, delete_rows and insert_rows
  // keep it so. The views do not own their characters.
  std::map<std::string, std::vector<StrView>> texts;  // "HitObjects.HitSample" -> one per row
};

// Calls f with each array's descriptor and its slot in EditableMap::arrays. The descriptor's type
// carries the element type and kind, so code holding only a runtime slot number visits all arrays
// and acts on the one whose number matches.
template <typename F>
void each_array(F&& f) {
  std::size_t k = 0;
  visit_arrays([&](auto array) { f(array, k++); });
}

std::size_t array_index(std::string_view snake) {
  // Real slots are below kArrayCount, which makes it usable as the mark for a name that was not
  // found.
  std::size_t found = kArrayCount;
  each_array([&](auto array, std::size_t k) {
    if (array.snake == snake) found = k;
  });
  if (found == kArrayCount) unknown_array(snake);
  return found;
}

// Compared through Python: the C layout of a dtype differs between NumPy versions.
bool same_dtype(const py::handle& array, const py::dtype& dtype) {
  return py::cast<bool>(array.attr("dtype").attr("__eq__")(dtype));
}

// Combo colours are shown as (n, 3) uint8 rows (red, green, blue), as Beatmap.combo_colours shows
// them; the record packs each as 0x00RRGGBB.
constexpr std::string_view kColours = "combo_colours";

// A new array made by NumPy itself (pybind11's constructors assume one NumPy's C layout).
py::array empty_rows(std::string_view snake, const py::dtype& dtype, std::size_t count) {
  if (snake == kColours)
    return py::module_::import("numpy").attr("empty")(py::make_tuple(count, 3), dtype);
  return py::module_::import("numpy").attr("empty")(count, dtype);
}

// An owned, writable copy of rows laid out as the element records.
py::array owned_rows(std::string_view snake, const void* data, std::size_t count,
                     std::size_t element_size) {
  py::array rows = empty_rows(snake, array_dtype(snake), count);
  if (snake == kColours) {
    // Unpacks from the top byte down, with the cast dropping the higher bits: 0x00FF8000 gives
    // 0xFF, then 0xFF80 cut to 0x80, then 0x00, so the row is 255, 128, 0.
    auto* out = static_cast<uint8_t*>(rows.mutable_data());
    const auto* packed = static_cast<const ComboColour*>(data);
    for (std::size_t i = 0; i < count; ++i) {
      out[3 * i] = static_cast<uint8_t>(packed[i] >> 16);
      out[3 * i + 1] = static_cast<uint8_t>(packed[i] >> 8);
      out[3 * i + 2] = static_cast<uint8_t>(packed[i]);
    }
    return rows;
  }
  // Read through Python: the C layout of a dtype differs between NumPy versions.
  if (py::cast<std::size_t>(rows.attr("itemsize")) != element_size)
    throw std::logic_error("the dtype of " + std::string(snake) + " is not its element's size");
  // An empty vector may give a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (count) std::memcpy(rows.mutable_data(), data, count * element_size);
  return rows;
}

// Loads the host copy's arrays and texts into the Python-side state.
void load(EditableMap& m) {
  each_array([&](auto array, std::size_t k) {
    auto& vec = vector_of_map<decltype(array)>(m.map);
    using Element = typename decltype(array)::Element;
    // The whole element is copied, bytes of its text views included; the dtype does not name those
    // bytes, and store() does not trust them on the way back.
    m.arrays[k] = owned_rows(array.snake, vec.data(), vec.size(), sizeof(Element));
    if constexpr (decltype(array)::kind == FieldKind::Record) {
      decltype(array)::visit_elements([&](auto field) {
        if constexpr (decltype(field)::kind == FieldKind::Text) {
          auto& column = m.texts[std::string(array.name) + "." + std::string(field.name)];
          // Emptied first so that loading again rebuilds the column instead of appending a second
          // set of rows.
          column.clear();
          for (const Element& e : vec) column.push_back(field.of(e));
        }
      });
    }
  });
}

// Copies the Python-side arrays and texts into the host copy, for the writer.
void store(EditableMap& m) {
  each_array([&](auto array, std::size_t k) {
    using Element = typename decltype(array)::Element;
    auto& vec = vector_of_map<decltype(array)>(m.map);
    const py::array& rows = m.arrays[k];
    if constexpr (std::is_same_v<Element, ComboColour>) {
      // The length counts rows, whereas size() would count three values for each colour.
      vec.resize(py::len(rows));
      const auto* rgb = static_cast<const uint8_t*>(rows.data());
      for (std::size_t i = 0; i < vec.size(); ++i)
        vec[i] = ComboColour{rgb[3 * i]} << 16 | ComboColour{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    } else {
      // These arrays have one dimension, so size() is the row count.
      vec.resize(static_cast<std::size_t>(rows.size()));
      if (!vec.empty()) std::memcpy(vec.data(), rows.data(), vec.size() * sizeof(Element));
    }
    if constexpr (decltype(array)::kind == FieldKind::Record) {
      decltype(array)::visit_elements([&](auto field) {
        if constexpr (decltype(field)::kind == FieldKind::Text) {
          // Runs after the memcpy on purpose: the bytes behind a text view in a NumPy array may be
          // leftovers, because arrays made with empty() start uninitialised and the dtype has no
          // name for them. Each view is therefore overwritten from its column, or with a null view
          // for a row past the column's end.
          const auto& column = m.texts[std::string(array.name) + "." + std::string(field.name)];
          for (std::size_t i = 0; i < vec.size(); ++i)
            field.of(vec[i]) = i < column.size() ? column[i] : StrView{0, nullptr};
        }
      });
    }
  });
}

// Replaces one array with a checked copy of the value. Both checks come before any change, so a
// refused value leaves the array and its texts as they were.
void set_array(EditableMap& m, std::size_t k, std::string_view snake, const py::object& value) {
  const py::dtype dtype = array_dtype(snake);
  if (!py::isinstance<py::array>(value) || !same_dtype(value, dtype))
    throw py::type_error(std::string(snake) + " takes a NumPy array of tarn.array_dtype('" +
                         std::string(snake) + "')");
  py::array rows = py::cast<py::array>(value);
  // Colours need two dimensions with three columns, other arrays exactly one; shape(1) is looked
  // at only once ndim() is known to be 2.
  if (snake == kColours ? rows.ndim() != 2 || rows.shape(1) != 3 : rows.ndim() != 1)
    throw py::value_error(std::string(snake) + (snake == kColours
                                                    ? " takes an (n, 3) array of red, green, blue"
                                                    : " takes a one-dimensional array"));
  // A copy the map owns, contiguous: the caller's array stays the caller's.
  py::array owned = empty_rows(snake, dtype, static_cast<std::size_t>(rows.shape(0)));
  // NumPy does the copying because the source may be strided, as a slice like rows[::2] is, while
  // store() later reads the result as one run of bytes.
  py::module_::import("numpy").attr("copyto")(owned, rows);
  m.arrays[k] = owned;
  // Texts stay with their row number, not with the row's content. Going from 3 rows to 5 keeps
  // texts 0 to 2 and gives rows 3 and 4 null views; going to 2 rows drops the last text.
  each_array([&](auto array, std::size_t j) {
    if (j != k) return;
    if constexpr (decltype(array)::kind == FieldKind::Record)
      decltype(array)::visit_elements([&](auto field) {
        if constexpr (decltype(field)::kind == FieldKind::Text)
          m.texts[std::string(array.name) + "." + std::string(field.name)].resize(
              static_cast<std::size_t>(owned.size()), StrView{0, nullptr});
      });
  });
}

// Settings have different C++ types, so the visitor tries every field and converts the one whose
// name matches. Numbers are given as stored, without the shortest-decimal step that Beatmap's
// attributes apply.
py::object get_setting(const EditableMap& m, std::string_view name) {
  py::object out;
  visit_settings([&](auto field) {
    if (field.snake != name) return;
    const auto& value = field.of(m.map.fields);
    if constexpr (decltype(field)::kind == FieldKind::Text)
      out = decode_text(text(value));
    else
      out = py::cast(value);
  });
  // An object still null means no field matched. AttributeError is the type Python expects from
  // __getattr__: hasattr and getattr with a default depend on it.
  if (!out) throw py::attribute_error("EditableMap has no field '" + std::string(name) + "'");
  return out;
}

// Assigns one setting under strict type rules, checked explicitly because a pybind11 cast could
// convert some values silently. Each branch checks before it writes, so a refused value leaves the
// setting unchanged.
void set_setting(EditableMap& m, std::string_view name, const py::object& value) {
  bool found = false;
  visit_settings([&](auto field) {
    if (field.snake != name) return;
    found = true;
    auto& slot = field.of(m.map.fields);
    using T = std::remove_reference_t<decltype(slot)>;
    const std::string who = std::string(name);
    if constexpr (decltype(field)::kind == FieldKind::Text) {
      if (!py::isinstance<py::str>(value)) throw py::type_error(who + " takes a str");
      m.map.set_text(slot, py::cast<std::string>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!py::isinstance<py::bool_>(value)) throw py::type_error(who + " takes a bool");
      slot = py::cast<bool>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      // An int is accepted for a floating-point field, so approach_rate = 9 stores 9.0.
      if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value))
        throw py::type_error(who + " takes a number");
      slot = py::cast<double>(value);
    } else {
      // Python's bool is a subclass of int, so without the second test True would be stored as 1.
      if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error(who + " takes an int");
      // Read at full width first so that the range can be tested before narrowing. For an int32_t
      // field, 3000000000 fits in a long long but is above 2147483647 and raises ValueError
      // instead of wrapping to a negative number.
      const auto wide = py::cast<long long>(value);
      if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max())
        throw py::value_error(who + " is out of range for its type");
      slot = static_cast<T>(wide);
    }
  });
  if (!found) throw py::attribute_error("EditableMap has no field '" + std::string(name) + "'");
}

// Finds a column from the array's snake-case name and the record's own field name: sliders with
// EdgeSets gives the key of the Sliders array. An unknown array leaves the key empty, which is not
// in the map, so both kinds of mistake end in the same ValueError.
std::vector<StrView>& text_column(EditableMap& m, const std::string& array_snake,
                                  const std::string& field) {
  std::string key;
  each_array([&](auto array, std::size_t) {
    if (array.snake == array_snake) key = std::string(array.name) + "." + field;
  });
  const auto it = m.texts.find(key);
  if (it == m.texts.end())
    throw py::value_error("no text field '" + field + "' in " + array_snake +
                          " (hit_objects: HitSample; sliders: EdgeSounds, EdgeSets)");
  return it->second;
}

// Shared by to_bytes, save and write. Calling it again is fine: store() rebuilds the vectors each
// time and leaves the Python-side arrays untouched, so editing can go on afterwards.
py::bytes to_bytes(EditableMap& m, bool canonical) {
  store(m);
  WriteOptions options;
  options.canonical = canonical;
  // Only WriteError is translated here; its message reaches Python unchanged.
  try {
    const std::string text = write(m.map, m.engine->descriptor(), options);
    return py::bytes(text);
  } catch (const WriteError& e) {
    throw py::value_error(e.what());
  }
}

}  // namespace

void bind_editable(py::module_& module) {
  py::class_<EditableMap> cls(module, "EditableMap", R"doc(
An editable copy of a map (Beatmap.edit(), or tarn.write for one built from arrays).

Settings are attributes by their snake-case names (m.approach_rate = 9, m.title = "x"); each
array (hit_objects, timing_points, ...) is a writable NumPy array of tarn.array_dtype(name)
(m.hit_objects["Time"] += 25). delete_rows and insert_rows replace an array with a new one;
texts of elements (HitSample, EdgeSounds, EdgeSets) are read and set with text() and set_text().
to_bytes() and save(path) write it; a value the format cannot hold raises ValueError naming the
element and field, and nothing is written.)doc");
  // Python calls __getattr__ only after ordinary lookup has failed, so the methods below are found
  // first. The array itself is returned, not a copy, which is how an in-place edit such as
  // m.hit_objects["Time"] += 25 reaches store().
  cls.def("__getattr__", [](const EditableMap& m, const std::string& name) -> py::object {
    for (std::size_t k = 0; k < kArrayCount; ++k)
      if (kArrayNames[k] == name) return m.arrays[array_index(name)];
    return get_setting(m, name);
  });
  // Unlike __getattr__, this receives every assignment, so a misspelt setting raises
  // AttributeError instead of creating a new attribute. The slot comes from array_index, so
  // kArrayNames and visit_arrays need not share an order.
  cls.def("__setattr__", [](EditableMap& m, const std::string& name, const py::object& value) {
    for (std::size_t k = 0; k < kArrayCount; ++k)
      if (kArrayNames[k] == name) return set_array(m, array_index(name), name, value);
    set_setting(m, name, value);
  });
  cls.def(
      "delete_rows",
      [](EditableMap& m, const std::string& name, const py::object& rows) {
        const std::size_t k = array_index(name);
        py::module_ np = py::module_::import("numpy");
        // Along the rows (axis 0): combo colours are two-dimensional.
        const py::array kept = np.attr("delete")(m.arrays[k], rows, 0);
        // The same rows leave the text columns: delete from an index array.
        const py::array index = np.attr("delete")(np.attr("arange")(py::len(m.arrays[k])), rows);
        // Both deletions are computed before this replacement, because the index array must be
        // built from the old row count. Making the result contiguous keeps it readable by store().
        m.arrays[k] = np.attr("ascontiguousarray")(kept);
        each_array([&](auto array, std::size_t j) {
          if (j != k) return;
          for (auto& [key, column] : m.texts) {
            // Tests that the key starts with the array's name and a dot; the dot stops a name that
            // begins another array's name from matching it.
            if (key.rfind(std::string(array.name) + ".", 0) != 0) continue;
            std::vector<StrView> left;
            // Here index holds the surviving row numbers: deleting row 1 of 4 leaves 0, 2, 3, and
            // those three texts are kept in that order.
            for (py::handle i : index) left.push_back(column[py::cast<std::size_t>(i)]);
            column = std::move(left);
          }
        });
      },
      py::arg("name"), py::arg("rows"),
      "delete_rows(name, rows): remove rows (an index, a slice or indexes, as numpy.delete).");
  cls.def(
      "insert_rows",
      [](EditableMap& m, const std::string& name, std::size_t at, const py::object& rows) {
        const std::size_t k = array_index(name);
        const py::dtype dtype = array_dtype(name);
        py::module_ np = py::module_::import("numpy");
        const py::array added = np.attr("asarray")(rows);
        // Checked up front because numpy.insert would otherwise convert the rows to the array's
        // dtype. A list of plain tuples is refused as well, since asarray does not give it the
        // record's dtype.
        if (!same_dtype(added, dtype))
          throw py::type_error(name + " rows must be of tarn.array_dtype('" + name + "')");
        // A position equal to the row count is allowed and appends.
        if (at > py::len(m.arrays[k]))
          throw py::value_error(name + ": insert position past the end");
        m.arrays[k] = np.attr("ascontiguousarray")(np.attr("insert")(m.arrays[k], at, added, 0));
        // Shifts the texts with their rows: inserting two rows at 2 moves the old text 2 to 4 and
        // gives rows 2 and 3 null views. For record arrays size() is the number of rows added;
        // colours have no text column, so their three values per row do not matter here.
        each_array([&](auto array, std::size_t j) {
          if (j != k) return;
          for (auto& [key, column] : m.texts)
            if (key.rfind(std::string(array.name) + ".", 0) == 0)
              column.insert(column.begin() + static_cast<std::ptrdiff_t>(at),
                            static_cast<std::size_t>(added.size()), StrView{0, nullptr});
        });
      },
      py::arg("name"), py::arg("at"), py::arg("rows"),
      "insert_rows(name, at, rows): insert rows of the array's dtype before row `at`.");
  cls.def(
      "text",
      [](EditableMap& m, const std::string& array, std::size_t index, const std::string& field) {
        // The index is unsigned, so negative positions are not counted from the end as they are in
        // Beatmap's methods.
        auto& column = text_column(m, array, field);
        if (index >= column.size())
          throw py::index_error(array + " has no row " + std::to_string(index));
        return decode_text(tarn::text(column[index]));
      },
      py::arg("array"), py::arg("index"), py::arg("field"));
  cls.def(
      "set_text",
      [](EditableMap& m, const std::string& array, std::size_t index, const std::string& field,
         const std::string& value) {
        auto& column = text_column(m, array, field);
        if (index >= column.size())
          throw py::index_error(array + " has no row " + std::to_string(index));
        // The column stores only a view and value is destroyed when the call returns, so the
        // characters have to be handed to the map first.
        column[index] = m.map.own(value);
      },
      py::arg("array"), py::arg("index"), py::arg("field"), py::arg("value"));
  cls.def("to_bytes", &to_bytes, py::arg("canonical") = false,
          "to_bytes(canonical=False) -> bytes: the map as .osu text.");
  cls.def(
      "save",
      [](EditableMap& m, const py::object& path, bool canonical) {
        const py::bytes text = to_bytes(m, canonical);  // raises before anything is created
        const auto name = py::cast<std::string>(py::module_::import("os").attr("fsdecode")(path));
        replace_file(std::filesystem::path(name), std::string_view(text));
      },
      py::arg("path"), py::arg("canonical") = false,
      "save(path, canonical=False): write the map to path atomically.");

  // Beatmap.edit(), registered on the class the parse bindings made.
  py::object beatmap = module.attr("Beatmap");
  // Attached from here so that the Beatmap bindings need not know EditableMap; is_method makes the
  // function bind to the instance it is called on.
  beatmap.attr("edit") = py::cpp_function(
      [](const BeatmapResult& parsed) {
        EditableMap m;
        m.map = EditableBeatmap::from(parsed.parsed());
        m.engine = &parsed.engine();
        // Must follow the assignment of map, as the arrays and texts are filled from its vectors.
        load(m);
        return m;
      },
      py::name("edit"), py::is_method(beatmap),
      "edit() -> EditableMap: an editable copy of this map (parsed with every section).");

  module.def(
      "write",
      [](const py::dict& settings, const py::kwargs& arrays) {
        EditableMap m;
        m.engine = &Engine::shared();
        // Loading the fresh map gives every array its proper dtype, so those the caller does not
        // pass are still in a form store() can read.
        load(m);
        for (const auto& [key, value] : settings)
          set_setting(m, py::cast<std::string>(key), py::reinterpret_borrow<py::object>(value));
        // Only arrays can be passed here, so the text fields of their rows are null views in the
        // output; setting those takes an EditableMap and set_text.
        for (const auto& [key, value] : arrays) {
          const std::string name = py::cast<std::string>(key);
          set_array(m, array_index(name), name, py::reinterpret_borrow<py::object>(value));
        }
        return to_bytes(m, false);
      },
      py::arg("settings") = py::dict(),
      "write(settings={}, **arrays) -> bytes\n\n"
      "The .osu text of a map made from scratch: settings by snake-case name, arrays by name as\n"
      "NumPy arrays of tarn.array_dtype(name). Raises TypeError or ValueError naming the field.");
}

}  // namespace tarn::python
