#include <csignal>
#include <cstdio>

#include "tools/trace_tool.h"

#ifndef __EMSCRIPTEN__
#include <signal.h>

#include <initializer_list>

namespace {

// The signal that asked the run to end, 0 while none has.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void request_stop(int signal_number) { stop_signal = signal_number; }

// SIGINT, SIGTERM and SIGHUP end the run between two rows rather than in
// the middle of a write: a signal that kills the process at once may cut a
// write to a file short at a page boundary, inside a row. The handler is
// good for one signal; a second one kills at once. A signal ignored by the
// caller stays ignored.
void catch_stop_signals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    if (sigaction(signal_number, nullptr, &action) != 0 ||
        action.sa_handler != SIG_DFL) {
      continue;
    }
    action = {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a full pipe returns, so that the
    // run ends without waiting for the reader.
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

// Ends the process by the signal that stopped the run, as if it had not
// been caught; the shell's status for that should the signal not kill.
int end_by_stop_signal() {
  const int signal_number = stop_signal;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  return 128 + signal_number;
}

}  // namespace

int main(int argc, char** argv) {
  catch_stop_signals();
  const int status = trace_main(argc, argv, stdout, stderr, &stop_signal);
  return stop_signal != 0 ? end_by_stop_signal() : status;
}

#else
#include <emscripten.h>

namespace {

// Node ignores SIGPIPE; a listener added and taken away again restores the
// default action, which ends node as a closed pipe ends the native program.
EM_JS(void, end_node_by_sigpipe, (), {
  process.on('SIGPIPE', function(){});
  process.removeAllListeners('SIGPIPE');
  process.kill(process.pid, 'SIGPIPE');
});

extern "C" void on_broken_pipe(int) { end_node_by_sigpipe(); }

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, on_broken_pipe);
  return trace_main(argc, argv, stdout, stderr);
}

#endif
