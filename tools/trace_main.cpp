#include <cstdio>

#include "tools/trace.h"

int main(int argc, char** argv) {
  return trace_main(argc, argv, stdout, stderr);
}
