// What the command line asks of the window, read the way GLUT reads it.
#pragma once

#include <string>

// The widest and the tallest window the program opens, the same on every
// machine. The X protocol carries a window's size in 16 bits, so a larger
// number wraps, and the X server refuses a side of 0 with an error that
// ends the program; well below 65535 already, the GL driver finds no memory
// for the buffers of so large a window and the program crashes.
inline constexpr int largest_window_side = 16384;

// What one -geometry argument does to the window's size.
struct GeometrySize {
  enum Outcome {
    none,     // no size: the window keeps its own (a position only, half a
              // size, or not a geometry at all, which GLUT ignores)
    size,     // width by height, within the limits
    refused,  // a size that no window can have: the program does not start
  };
  Outcome outcome = none;
  int width = 0;   // when `size`
  int height = 0;  // when `size`
};

// Reads a geometry as the X library does, whole or not at all:
// [=][WIDTH][{xX}HEIGHT][{+-}X[{+-}Y]], where a width and a height together
// make a size. A size written at its start must have a width and a height
// of 1 to 16384 with no sign, or it is refused, whatever follows it: the X
// library would wrap a number too long for an int, takes a sign on the
// height ("1x-1" a window 65535 pixels tall), and reads a sign on the width
// as the start of a position, so that "-1x750" is no geometry at all. A
// size within the limits counts only if the whole is a geometry
// ("300x200garbage" gives none, as for GLUT).
GeometrySize read_geometry_size(const char* geometry);

// True if the command line gives the window a size: its last -geometry has
// both a width and a height ("300x200", "=300x200+10+20") within the
// limits. A geometry with a position only ("+100+100"), a width or a height
// alone, or one that is not a geometry at all gives none. GLUT reads
// -display and -geometry each with the argument after it, left to right,
// and keeps the last -geometry.
// Reads argv[1] to argv[argc - 1]; changes nothing.
bool command_line_gives_window_size(int argc, const char* const* argv);

// The one line, ending in a newline, that the program prints on standard
// error before it ends with status 1 because the last -geometry of its
// command line asks for a size that read_geometry_size refuses; empty if
// it asks for none or for one within the limits. Control characters of the
// argument are shown as '?', so that the message stays on one line.
std::string command_line_refusal(int argc, const char* const* argv);
