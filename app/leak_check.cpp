// Built into the sanitizer build only.
#include "app/leak_check.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// Read by the leak checker at exit, whatever LSAN_OPTIONS says besides.
// Mesa's GL drivers keep the buffers of their context until the process
// ends, which a GLUT program does through exit(). Only those libraries: a
// leak in our own code is still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_dri.so\n";
}

// Quiet about what the suppressions hid, as a clean run is.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

void keep_loaded_libraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          static_cast<std::vector<std::string>*>(data)->emplace_back(
              info->dlpi_name);
        }
        return 0;
      },
      &names);
  // Opening a loaded library again with RTLD_NODELETE marks it as never to
  // be unloaded; the handle is not needed.
  for (const std::string& name : names) {
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}
