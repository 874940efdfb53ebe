// What the tests that cross-check against independent programs share: running a command for
// its output, and reading back the files the programs write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs `command` through the shell and returns what it wrote to standard output; empty when it
// could not be started or exited with a failure, which `*succeeded` tells apart from no output.
inline std::vector<uint8_t> CommandOutput(const std::string& command, bool* succeeded = nullptr) {
  std::vector<uint8_t> out;
  if (succeeded) *succeeded = false;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  uint8_t buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  if (pclose(pipe) != 0) {
    out.clear();
  } else if (succeeded) {
    *succeeded = true;
  }
  return out;
}

// The bytes of the file at `path`; empty when it can't be read.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
