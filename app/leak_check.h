// The leak check of the sanitizer build, on a run by hand as in the tests.
#pragma once

#ifdef QUINDARVEX_SANITIZE
// Keeps every library loaded so far, the GL driver above all, loaded until
// the process ends. At exit GLUT closes the display and the GL library
// unloads its driver, all before the leak check: the buffers that the driver
// still holds would then be reported from code that no library can be named
// for, and no suppression could tell them from ours. Call it once the
// window, and so the GL context, exists.
void keep_loaded_libraries();
#else
inline void keep_loaded_libraries() {}
#endif
