// The program's one-time start-up, everything before the event loop.
#pragma once

// Opens the 750 by 750 window at (0, 0), registers the frame, keyboard and
// reshape callbacks, puts the model into its start-up state, sets the fixed
// OpenGL state and builds the menus. The command line goes to GLUT as it is;
// a -geometry without a size moves the window but keeps its size.
void start_up(int* argc, char** argv);
