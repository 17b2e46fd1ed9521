// JSON written as it goes, for what the page's module hands to its scripts
// as text: the layout table of its records and the menu tree. Every key and
// value is preceded by a comma unless it opens its object or array, or it
// is a key's value.
#pragma once

#include <string>
#include <string_view>

class JsonWriter {
 public:
  void open(char bracket) {  // '{' or '['
    comma();
    text_ += bracket;
    first_ = true;
  }
  void close(char bracket) {  // '}' or ']'
    text_ += bracket;
    first_ = false;
  }
  void key(std::string_view name) {
    string(name);
    text_ += ':';
    first_ = true;
  }
  void number(long long value) {
    comma();
    text_ += std::to_string(value);
    first_ = false;
  }
  // Quotes and backslashes escaped; the texts written have no control
  // characters.
  void string(std::string_view value) {
    comma();
    text_ += '"';
    for (const char c : value) {
      if (c == '"' || c == '\\') text_ += '\\';
      text_ += c;
    }
    text_ += '"';
    first_ = false;
  }
  const std::string& text() const { return text_; }

 private:
  void comma() {
    if (!first_) text_ += ',';
  }
  std::string text_;
  bool first_ = true;
};
