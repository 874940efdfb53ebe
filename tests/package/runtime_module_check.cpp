// Built against the installed package: the software runtime must have joined the process's
// modules as "d3d9.dll" however the program links it, since UtDebugMute reaches the runtime's
// "DebugSetMute" only through that module. With UT_DEBUG_OUTPUT set, a failed call of the
// runtime is reported on stderr, and no longer once muted.
#include <cstdio>

#include "ut.h"

int main() {
  if (Direct3DCreate9(0)) return 1;  // a wrong SDK version: refused, with a message
  std::fputs("-- muted --\n", stderr);
  UtDebugMute(TRUE);
  if (Direct3DCreate9(0)) return 1;  // refused in silence
  return 0;
}
