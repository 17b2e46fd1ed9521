/*
 * Builds the JSON table by which scripts find record fields in the module's memory and the numbers
 * behind enumeration names. The templates work out a field's element type, count and shape from
 * its C++ declaration, and the macro FIELD adds its name and offset, so a changed type or order
 * carries through by itself. The lists of fields and enumerators in boundary_layout_json are kept
 * by hand: a new one needs a line there to reach the scripts. The pieces all write in turn to one
 * Json object, so the order of calls is the order of the text.
 */
#include "web/boundary.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <type_traits>

#include "app/keyboard.h"
#include "lesson/record.h"
#include "menus/menu_table.h"

namespace {

// The element type, count and dimensions of a field.
template <class T>
struct Element {
  using type = T;
  static constexpr std::size_t count = 1;
  // Empty for a scalar; field() adds the brackets, which makes it [] in the table.
  static std::string shape() { return ""; }
};
// Peels off one array dimension at a time until a type that is no array is left: float[4][3] gives
// type float, count 4 * 3 = 12 and shape "4,3".
template <class T, std::size_t N>
struct Element<T[N]> {
  using type = typename Element<T>::type;
  static constexpr std::size_t count = N * Element<T>::count;
  static std::string shape() {
    const std::string inner = Element<T>::shape();
    // An empty inner shape marks the last dimension, which takes no comma after it.
    return std::to_string(N) + (inner.empty() ? "" : "," + inner);
  }
};

// Declared without a general definition, so a record held by value inside another needs a
// specialisation here, or the program does not link. The name must equal the one passed to
// record() for that type, because a field's "type" refers to an entry of "records" by it.
template <class T>
const char* record_name();
template <>
const char* record_name<TextRunRecord>() { return "text_run"; }
template <>
const char* record_name<PassRecord>() { return "pass"; }
template <>
const char* record_name<FloorQuadRecord>() { return "floor_quad"; }

// Chooses the table's type word at compile time. A type that is neither listed nor a class, such
// as a 64-bit integer, stops the build instead of crossing with a wrong width.
template <class T>
std::string type_name() {
  if constexpr (std::is_pointer_v<T>) {
    // A build with 64-bit pointers fails here, since the records with pointer fields pass through
    // this branch.
    static_assert(sizeof(T) == 4, "pointers cross as 32-bit addresses");
    return "ptr";
  } else if constexpr (std::is_enum_v<T>) {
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
    static_assert(std::is_class_v<T>, "a field of a type that cannot cross");
    return record_name<T>();
  }
}

// A small JSON writer that appends to one string. Commas depend on a single flag, first_, with no
// stack of levels: open() sets it, and a finished value or close() clears it, because the
// enclosing object then has at least one member. The caller must pair open() with close().
class Json {
 public:
  void key(const char* name) {
    comma();
    text_ += '"';
    text_ += name;
    text_ += "\":";
    first_ = true;
  }
  void open() {
    text_ += '{';
    first_ = true;
  }
  void close() {
    text_ += '}';
    first_ = false;
  }
  // Whole numbers are written without a decimal point (144, not 144.000000); others get the six
  // decimals of std::to_string. The value must fit a long long, or the cast is undefined.
  void number(const char* name, double value) {
    key(name);
    const long long whole = static_cast<long long>(value);
    text_ += static_cast<double>(whole) == value ? std::to_string(whole)
                                                  : std::to_string(value);
    first_ = false;
  }
  // Inserts the value as it stands, so it must already be valid JSON, as the bracketed shape is.
  void raw(const char* name, const std::string& value) {
    key(name);
    text_ += value;
    first_ = false;
  }
  // Does no escaping: the value must hold no quote, backslash or control character.
  void string(const char* name, const std::string& value) {
    key(name);
    text_ += '"' + value + '"';
    first_ = false;
  }
  std::string text() const { return text_; }

 private:
  void comma() {
    if (!first_) text_ += ',';
  }
  std::string text_;
  bool first_ = true;
};

// Writes one field's entry. Field is the declared type, arrays included; "type" names the
// innermost element, so float[16] appears as "f32" with count 16 and shape [16].
template <class Field>
void field(Json& json, const char* name, std::size_t offset) {
  json.key(name);
  json.open();
  json.number("offset", static_cast<double>(offset));
  json.string("type", type_name<typename Element<Field>::type>());
  json.number("count", static_cast<double>(Element<Field>::count));
  json.raw("shape", "[" + Element<Field>::shape() + "]");
  json.close();
}

// Expects a variable called json in scope. The member's name becomes its JSON key, so renaming a
// member also renames what the scripts must look up.
#define FIELD(Record, name) \
  field<decltype(Record::name)>(json, #name, offsetof(Record, name))

template <class Record, class Fields>
void record(Json& json, const char* name, Fields&& fields) {
  // offsetof is guaranteed for standard-layout types, so a record must not gain virtual functions
  // or mix access levels among its fields.
  static_assert(std::is_standard_layout_v<Record>);
  json.key(name);
  json.open();
  // Includes trailing padding, so it is also the stride in an array of the record. With doubles
  // aligned to 8 bytes, FrameRecord's fields end at 148 + 16 * 144 = 2452 and its size is 2456.
  json.number("size", sizeof(Record));
  json.key("fields");
  json.open();
  // The callback runs between open() and close(), so that its FIELD lines land inside "fields".
  fields();
  json.close();
  json.close();
}

// An enumeration's values by name, as the numbers that cross.
template <class Enum>
void enumeration(Json& json, const char* name,
                 std::initializer_list<std::pair<const char*, Enum>> values) {
  json.key(name);
  json.open();
  for (const auto& [value_name, value] : values) {
    json.number(value_name,
                static_cast<double>(static_cast<std::int32_t>(value)));
  }
  json.close();
}

}  // namespace

std::string boundary_layout_json() {
  Json json;
  json.open();
  json.key("records");
  json.open();
  record<TextRunRecord>(json, "text_run", [&] {
    FIELD(TextRunRecord, x);
    FIELD(TextRunRecord, y);
    FIELD(TextRunRecord, font_kind);
    FIELD(TextRunRecord, length);
    FIELD(TextRunRecord, text);
  });
  record<PassRecord>(json, "pass", [&] {
    FIELD(PassRecord, radius);
    FIELD(PassRecord, modelview);
  });
  record<FrameRecord>(json, "frame", [&] {
    // An array of records: type "pass", count 2. The second pass lies one "pass" size after the
    // first.
    FIELD(FrameRecord, passes);
    FIELD(FrameRecord, run_count);
    FIELD(FrameRecord, runs);
  });
  record<MeshRecord>(json, "mesh", [&] {
    FIELD(MeshRecord, vertex_count);
    // A pointer field is described as a "ptr" of count 1, whatever it points to. The array's
    // length comes from the counts beside it: here 3 * vertex_count floats.
    FIELD(MeshRecord, positions);
    FIELD(MeshRecord, normals);
    FIELD(MeshRecord, triangle_strip_length);
    FIELD(MeshRecord, triangle_strips);
    FIELD(MeshRecord, line_strip_length);
    FIELD(MeshRecord, line_strips);
    FIELD(MeshRecord, line_loop_length);
    FIELD(MeshRecord, line_loops);
  });
  record<ViewRecord>(json, "view", [&] {
    FIELD(ViewRecord, projection);
    FIELD(ViewRecord, floor_offset);
    FIELD(ViewRecord, light_position);
  });
  record<FloorQuadRecord>(json, "floor_quad", [&] {
    FIELD(FloorQuadRecord, normal);
    FIELD(FloorQuadRecord, corners);
  });
  record<SceneRecord>(json, "scene", [&] {
    FIELD(SceneRecord, floor_material);
    FIELD(SceneRecord, ball_material);
    FIELD(SceneRecord, text_colour);
    FIELD(SceneRecord, floor_quads);
  });
  record<StateRecord>(json, "state", [&] {
    FIELD(StateRecord, frames);
    FIELD(StateRecord, steps);
    FIELD(StateRecord, idle_toggle);
    FIELD(StateRecord, sim_clock);
    FIELD(StateRecord, ball_phase);
    FIELD(StateRecord, ball_x);
    FIELD(StateRecord, ball_y);
    FIELD(StateRecord, ball_angle);
    FIELD(StateRecord, vxo);
    FIELD(StateRecord, vyo);
    FIELD(StateRecord, vthetao);
    FIELD(StateRecord, flight_time);
    FIELD(StateRecord, contact_time);
    FIELD(StateRecord, keep_mode);
    FIELD(StateRecord, flight_dt);
    FIELD(StateRecord, param_ratio);
  });
  record<ReadoutsRecord>(json, "readouts", [&] {
    FIELD(ReadoutsRecord, vx);
    FIELD(ReadoutsRecord, vy);
    FIELD(ReadoutsRecord, omega);
    FIELD(ReadoutsRecord, r_omega);
    FIELD(ReadoutsRecord, height);
    FIELD(ReadoutsRecord, horizontal);
    FIELD(ReadoutsRecord, spin);
    FIELD(ReadoutsRecord, vertical);
    FIELD(ReadoutsRecord, grip);
    FIELD(ReadoutsRecord, squeeze);
    FIELD(ReadoutsRecord, total);
    FIELD(ReadoutsRecord, along);
    FIELD(ReadoutsRecord, across);
    FIELD(ReadoutsRecord, phase);
    FIELD(ReadoutsRecord, sim_clock);
    FIELD(ReadoutsRecord, flight_dt);
    FIELD(ReadoutsRecord, bounces);
    FIELD(ReadoutsRecord, steps);
    FIELD(ReadoutsRecord, keep_mode);
    FIELD(ReadoutsRecord, ball_x);
    FIELD(ReadoutsRecord, ball_y);
    FIELD(ReadoutsRecord, ball_angle);
  });
  record<TakeOffRecord>(json, "take_off", [&] {
    FIELD(TakeOffRecord, bounce);
    FIELD(TakeOffRecord, sim_clock);
    FIELD(TakeOffRecord, vx);
    FIELD(TakeOffRecord, r_omega);
  });
  record<OverlayLineRecord>(json, "overlay_line", [&] {
    FIELD(OverlayLineRecord, from);
    FIELD(OverlayLineRecord, to);
    FIELD(OverlayLineRecord, width);
    FIELD(OverlayLineRecord, colour);
  });
  record<OverlayRectRecord>(json, "overlay_rect", [&] {
    FIELD(OverlayRectRecord, corner);
    FIELD(OverlayRectRecord, size);
    FIELD(OverlayRectRecord, colour);
  });
  record<OverlayTextRecord>(json, "overlay_text", [&] {
    FIELD(OverlayTextRecord, colour);
    FIELD(OverlayTextRecord, run);
  });
  record<OverlayRecord>(json, "overlay", [&] {
    FIELD(OverlayRecord, line_count);
    // "ptr" does not name the record pointed to, so a reader has to know that these are
    // "overlay_line" entries and step by that record's size.
    FIELD(OverlayRecord, lines);
    FIELD(OverlayRecord, rect_count);
    FIELD(OverlayRecord, rects);
    FIELD(OverlayRecord, text_count);
    FIELD(OverlayRecord, texts);
    FIELD(OverlayRecord, trail_count);
    FIELD(OverlayRecord, trail);
    FIELD(OverlayRecord, trail_colour);
    FIELD(OverlayRecord, caption);
    FIELD(OverlayRecord, inset_shown);
    FIELD(OverlayRecord, pixels_per_metre);
    FIELD(OverlayRecord, metres_per_10_px);
    FIELD(OverlayRecord, stretch);
    FIELD(OverlayRecord, compression);
    FIELD(OverlayRecord, slide);
    FIELD(OverlayRecord, along_force);
    FIELD(OverlayRecord, across_force);
    FIELD(OverlayRecord, anchor);
    FIELD(OverlayRecord, contact_point);
    FIELD(OverlayRecord, slide_arrow);
    FIELD(OverlayRecord, along_arrow);
    FIELD(OverlayRecord, across_arrow);
    FIELD(OverlayRecord, inset_corner);
    FIELD(OverlayRecord, inset_size);
    FIELD(OverlayRecord, vectors_shown);
    FIELD(OverlayRecord, centre);
    FIELD(OverlayRecord, velocity_tip);
    FIELD(OverlayRecord, pixel_velocity);
    FIELD(OverlayRecord, spin_turn);
    FIELD(OverlayRecord, spin_tail);
    FIELD(OverlayRecord, spin_tip);
  });
  record<GhostRecord>(json, "ghost", [&] {
    FIELD(GhostRecord, pinned);
    FIELD(GhostRecord, shown);
    FIELD(GhostRecord, by_time);
    FIELD(GhostRecord, phase);
    FIELD(GhostRecord, centre);
    FIELD(GhostRecord, angle);
    FIELD(GhostRecord, radius);
    FIELD(GhostRecord, steps);
    FIELD(GhostRecord, time);
    FIELD(GhostRecord, live_time);
    FIELD(GhostRecord, ball_x);
    FIELD(GhostRecord, ball_y);
    FIELD(GhostRecord, pinned_steps);
    FIELD(GhostRecord, launch_steps);
    FIELD(GhostRecord, modelview);
  });
  record<TimelineRecord>(json, "timeline", [&] {
    FIELD(TimelineRecord, last_step);
    FIELD(TimelineRecord, step_shown);
    FIELD(TimelineRecord, camera_shift);
    FIELD(TimelineRecord, cached_states);
  });
  json.close();

  json.key("enums");
  json.open();
  // The enumeration is given in angle brackets because the compiler cannot deduce it from a nested
  // brace list.
  enumeration<KeyAction>(json, "key_action", {{"quit", KeyAction::quit},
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
  enumeration<KeepMode>(json, "keep_mode", {{"original", KeepMode::original},
                                            {"modified", KeepMode::modified}});
  enumeration<MeshKind>(json, "mesh_kind",
                        {{"solid", MeshKind::solid}, {"wire", MeshKind::wire}});
  json.close();

  json.key("constants");
  json.open();
  json.number("max_link_steps", static_cast<double>(max_link_steps));
  json.number("max_link_length", static_cast<double>(max_link_length));
  json.close();
  // Closes the outermost object, opened before "records"; without it the text would not parse.
  json.close();
  return json.text();
}
