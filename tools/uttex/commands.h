// The uttex commands. Each takes the arguments after its name and returns the exit code.
#pragma once

#include "command_line.h"

namespace uttex {

int RunInfo(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunCompare(int argc, char** argv);
int RunCube(int argc, char** argv);
int RunVolume(int argc, char** argv);

// The text of `uttex --help`.
extern const char* const kUsage;

}  // namespace uttex
