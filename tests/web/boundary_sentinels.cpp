// The records that cross between the page's module and its scripts, each
// filled by the rule below from its field list, so that a field read at
// the wrong offset, as the wrong type or with the wrong count reads a value
// that no other field holds. Built to WebAssembly with the page's layout
// table, and read under node by the page's own reader (boundary.test.mjs),
// which knows the rule and, from the table, every field's name, type and
// count, but nothing of their places.
//
// The rule: the scalars of a record are numbered from 1, field by field in
// the order of its list and element by element, through the fields of a
// record within it; scalar n holds n + 0.5 as an f32, n + 0.25 as an f64,
// n as an i32 (an enumeration's too), n modulo 256 as a u8 and the
// address 16 n as a pointer.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "web/boundary.h"

namespace {

template <class T>
void fill(T& field, int& n) {
  if constexpr (std::is_array_v<T>) {
    for (auto& element : field) fill(element, n);
  } else if constexpr (std::is_class_v<T>) {
    RecordFields<T>::each(field, [&](const char*, auto& member, std::size_t) {
      fill(member, n);
    });
  } else {
    ++n;
    if constexpr (std::is_pointer_v<T>) {
      field = reinterpret_cast<T>(static_cast<std::uintptr_t>(16 * n));
    } else if constexpr (std::is_same_v<T, float>) {
      field = static_cast<float>(n) + 0.5f;
    } else if constexpr (std::is_same_v<T, double>) {
      field = n + 0.25;
    } else if constexpr (std::is_same_v<T, char>) {
      field = static_cast<char>(static_cast<unsigned char>(n % 256));
    } else {
      field = static_cast<T>(n);  // i32 and enumerations
    }
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sentinel_layout() {
  // Built on the first call and kept for the module's lifetime, since the caller receives a
  // pointer into the string's own storage.
  static const std::string json = boundary_layout_json();
  return json.c_str();
}

// The record of the table that has this name, filled by the rule.
EMSCRIPTEN_KEEPALIVE const void* sentinel_record(const char* name) {
  const std::string wanted = name;
#define SENTINEL_RECORD(Record, name_in_table, LIST) \
  if (wanted == #name_in_table) {                    \
    static Record record;                            \
    int n = 0;                                       \
    fill(record, n);                                 \
    return &record;                                  \
  }
  BOUNDARY_RECORDS(SENTINEL_RECORD)
#undef SENTINEL_RECORD
  return nullptr;
}

}  // extern "C"
