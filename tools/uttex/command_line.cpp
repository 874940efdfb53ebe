/*
 * Walks the argument list with one cursor that each accessor moves only past what it consumes, so
 * a command tries its options in turn and calls RejectNext when none matches, which always moves
 * on. Errors are printed as "uttex COMMAND: ..." on stderr and set a failed flag that stays set.
 */
#include "command_line.h"

#include <cstdio>

namespace uttex {

CommandLine::CommandLine(std::string_view command, int argc, char** argv)
    : command_(command), args_(argv, argv + argc) {}

bool CommandLine::Flag(std::string_view name) {
  if (Done() || options_ended_ || args_[next_] != name) return false;
  ++next_;
  return true;
}

bool CommandLine::Option(std::string_view name, std::string* value) {
  if (Done() || options_ended_) return false;
  const std::string& arg = args_[next_];
  if (arg == name) {
    if (next_ + 1 >= args_.size()) {
      Error(std::string(name) + " needs a value");
      // Jumping to the end ends the caller's loop, so the dangling option is not also reported as
      // unknown.
      next_ = args_.size();
      return false;
    }
    *value = args_[next_ + 1];
    next_ += 2;
    return true;
  }
  // The '=' must follow the name at once: "--sizes=4" does not match "--size".
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    *value = arg.substr(name.size() + 1);
    ++next_;
    return true;
  }
  return false;
}

std::optional<std::string> CommandLine::Positional() {
  if (Done()) return std::nullopt;
  const std::string& arg = args_[next_];
  if (!options_ended_ && arg == "--") {
    options_ended_ = true;
    ++next_;
    return Positional();
  }
  // A lone "-" is positional.
  if (!options_ended_ && arg.size() > 1 && arg[0] == '-') return std::nullopt;
  ++next_;
  return arg;
}

void CommandLine::RejectNext() {
  if (Done()) return;
  const std::string& arg = args_[next_++];
  if (!options_ended_ && arg.size() > 1 && arg[0] == '-')
    Error("unknown option '" + arg + "'");
  else
    Error("unexpected argument '" + arg + "'");
}

void CommandLine::BadValue(std::string_view name, std::string_view value,
                           std::string_view expected) {
  Error("bad value '" + std::string(value) + "' for " + std::string(name) + " (expected " +
        std::string(expected) + ")");
}

void CommandLine::Error(std::string_view message) {
  std::fprintf(stderr, "uttex %s: %.*s\n", command_.c_str(), static_cast<int>(message.size()),
               message.data());
  failed_ = true;
}

}  // namespace uttex
