// What the command line asks of the window, read the way GLUT reads it.
#pragma once

// True if the command line gives the window a size: its last -geometry has
// both a width and a height ("300x200", "=300x200+10+20"). A geometry with
// a position only ("+100+100"), a width or a height alone, or one that is
// not a geometry at all gives none. GLUT reads -display and -geometry each
// with the argument after it, left to right, and keeps the last -geometry.
// Reads argv[1] to argv[argc - 1]; changes nothing.
bool command_line_gives_window_size(int argc, const char* const* argv);
