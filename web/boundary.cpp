/*
 * Describes the program's records, enumerations and constants as one JSON text, for a reader that
 * finds fields by offset in 32-bit memory. Each entry of BOUNDARY_RECORDS goes through record(),
 * which visits the fields and hands each type to field(), where Element and type_name take it
 * apart. Sizes thus come from the compiler and follow a changed record, while the enumerations and
 * constants are listed by hand. Writing order matters throughout: a key comes just before its
 * value, and each open has its close.
 */
#include "web/boundary.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/keyboard.h"
#include "lesson/record.h"
#include "menus/menu_table.h"
#include "web/json.h"

namespace {

// The element type, count and dimensions of a field.
template <class T>
struct Element {
  using type = T;
  static constexpr std::size_t count = 1;
  // A field that is no array adds no dimension, so its shape is an empty list and its count 1.
  static void shape(std::vector<std::size_t>&) {}
};
// Peels off the outermost dimension and leaves the rest to the next Element: float[3][4] gives
// type float, count 3 * 4 = 12 and shape 3, 4.
template <class T, std::size_t N>
struct Element<T[N]> {
  using type = typename Element<T>::type;
  static constexpr std::size_t count = N * Element<T>::count;
  static void shape(std::vector<std::size_t>& dimensions) {
    dimensions.push_back(N);
    Element<T>::shape(dimensions);
  }
};

// The name under which a reader looks up how to decode an element. A type without a branch of its
// own must have a RecordFields with a table_name, or the build stops.
template <class T>
const char* type_name() {
  if constexpr (std::is_pointer_v<T>) {
    static_assert(sizeof(T) == 4, "pointers cross as 32-bit addresses");
    return "ptr";
  } else if constexpr (std::is_enum_v<T>) {
    // An enumeration on a smaller underlying type would be read together with its neighbours'
    // bytes, so the build refuses it.
    static_assert(sizeof(T) == 4, "enumerations cross as 32-bit integers");
    return "i32";
  } else if constexpr (std::is_same_v<T, float>) {
    return "f32";
  } else if constexpr (std::is_same_v<T, double>) {
    return "f64";
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return "i32";
  } else if constexpr (std::is_same_v<T, char>) {
    return "u8";
  } else {
    return RecordFields<T>::table_name;  // a record of the table
  }
}

// Writes one member of "fields". A double[2][3] at offset 8 becomes offset 8, type "f64", count 6
// and shape [2,3].
template <class Field>
void field(JsonWriter& json, const char* name, std::size_t offset) {
  using E = Element<Field>;
  json.key(name);
  json.open('{');
  json.key("offset");
  json.number(static_cast<long long>(offset));
  json.key("type");
  json.string(type_name<typename E::type>());
  json.key("count");
  json.number(static_cast<long long>(E::count));
  json.key("shape");
  json.open('[');
  std::vector<std::size_t> dimensions;
  E::shape(dimensions);
  for (const std::size_t n : dimensions) json.number(static_cast<long long>(n));
  json.close(']');
  json.close('}');
}

template <class Record>
void record(JsonWriter& json) {
  json.key(RecordFields<Record>::table_name);
  json.open('{');
  json.key("size");
  // Includes the padding at the end, so it is also the distance between neighbours in an array of
  // these records.
  json.number(static_cast<long long>(sizeof(Record)));
  json.key("fields");
  json.open('{');
  // Gives each() an object whose members it can bind; only their types and offsets are used here,
  // not their values. A Record must therefore allow empty braces.
  Record probe{};
  RecordFields<Record>::each(
      probe, [&](const char* name, auto& member, std::size_t offset) {
        // decltype of a reference parameter is itself a reference, which would miss Element's
        // array form; removing it keeps the dimensions.
        field<std::remove_reference_t<decltype(member)>>(json, name, offset);
      });
  json.close('}');
  json.close('}');
}

// An enumeration's values by name, as the numbers that cross.
template <class Enum>
void enumeration(JsonWriter& json, const char* name,
                 std::initializer_list<std::pair<const char*, Enum>> values) {
  json.key(name);
  json.open('{');
  for (const auto& [value_name, value] : values) {
    json.key(value_name);
    // The same width and sign as the "i32" that type_name gives for enumeration fields.
    json.number(static_cast<std::int32_t>(value));
  }
  json.close('}');
}

void constant(JsonWriter& json, const char* name, long long value) {
  json.key(name);
  json.number(value);
}

}  // namespace

std::string boundary_layout_json() {
  JsonWriter json;
  json.open('{');
  json.key("records");
  json.open('{');
// Only the record's type is used from each entry; the key comes from RecordFields, so that it
// matches the type name nested fields give.
#define BOUNDARY_TABLE_ENTRY(Record, name_in_table, LIST) record<Record>(json);
  BOUNDARY_RECORDS(BOUNDARY_TABLE_ENTRY)
#undef BOUNDARY_TABLE_ENTRY
  json.close('}');

  json.key("enums");
  json.open('{');
  // The compiler does not notice an enumerator left out of these lists; a new one has to be added
  // by hand.
  enumeration<KeyAction>(json, "key_action",
                         {{"quit", KeyAction::quit},
                          {"run", KeyAction::run},
                          {"stop", KeyAction::stop}});
  enumeration<MenuOutcome>(json, "menu_outcome",
                           {{"relaunched", MenuOutcome::relaunched},
                            {"quit", MenuOutcome::quit},
                            {"nothing", MenuOutcome::nothing}});
  enumeration<Phase>(json, "phase",
                     {{"flight", Phase::flight}, {"contact", Phase::contact}});
  enumeration<FontKind>(json, "font_kind",
                        {{"helvetica_18", FontKind::helvetica_18},
                         {"fixed_8_by_13", FontKind::fixed_8_by_13}});
  enumeration<KeepMode>(
      json, "keep_mode",
      {{"original", KeepMode::original}, {"modified", KeepMode::modified}});
  enumeration<MeshKind>(json, "mesh_kind",
                        {{"solid", MeshKind::solid}, {"wire", MeshKind::wire}});
  enumeration<FrameRequest>(json, "frame_request",
                            {{"paced", FrameRequest::paced},
                             {"steps", FrameRequest::steps},
                             {"held", FrameRequest::held}});
  enumeration<PaceKind>(
      json, "pace_kind",
      {{"rate", PaceKind::rate}, {"real_time", PaceKind::real_time}});
  enumeration<ComplaintKind>(
      json, "complaint_kind",
      {{"none", ComplaintKind::none},
       {"not_a_positive_integer", ComplaintKind::not_a_positive_integer},
       {"number_too_large", ComplaintKind::number_too_large},
       {"unknown_event", ComplaintKind::unknown_event},
       {"event_step_too_large", ComplaintKind::event_step_too_large},
       {"event_step_beyond_last_step",
        ComplaintKind::event_step_beyond_last_step},
       {"factor_not_a_number", ComplaintKind::factor_not_a_number},
       {"factor_too_many_digits", ComplaintKind::factor_too_many_digits},
       {"factor_out_of_range", ComplaintKind::factor_out_of_range}});
  json.close('}');

  // Keys are spelled apart from the C++ names, as with window_size for desktop_window_size, so
  // renaming a constant leaves the reader's key alone.
  json.key("constants");
  json.open('{');
  constant(json, "max_link_steps", static_cast<long long>(max_link_steps));
  constant(json, "max_link_length", static_cast<long long>(max_link_length));
  constant(json, "line_step", line_step);
  constant(json, "window_size", desktop_window_size);
  constant(json, "frame_steps", frame_steps);
  constant(json, "return_key", return_key);
  json.close('}');
  json.close('}');
  return json.text();
}
