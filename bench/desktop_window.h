// The real program's window on a private X server, for benchmarks that draw
// its frames by hand.
#pragma once

#include <memory>

#include "support/xvfb_server.h"

// Starts a private X server, runs the program's start-up in it and waits
// until the window is shown, then draws two frames, which put the clock past
// the intro as for the rest of a run. From then on frames are drawn only by
// the caller: exposures draw nothing. Returns the server, or null (with a
// line on standard error naming `program`) if the window never showed.
std::unique_ptr<XvfbServer> open_desktop_window(const char* program);
