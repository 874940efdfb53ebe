// Reading a command's arguments: options in the forms "--name value" and "--name=value", and
// the exit codes every command shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uttex {

enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,  // a file could not be read, converted or written
  kExitUsage = 2,   // the command line is wrong
};

class CommandLine {
 public:
  CommandLine(std::string_view command, int argc, char** argv);

  bool Done() const { return next_ >= args_.size(); }
  // The next argument is the option `name`: consumes it (and its value when it has one).
  bool Flag(std::string_view name);
  bool Option(std::string_view name, std::string* value);
  // The next argument, which is not an option: a positional argument.
  std::optional<std::string> Positional();
  // Reports the argument at hand as unknown (an option) or unexpected; sets the usage error.
  void RejectNext();
  // Reports a bad value of an option.
  void BadValue(std::string_view name, std::string_view value, std::string_view expected);
  // Reports a usage error in the command's own words.
  void Error(std::string_view message);

  bool failed() const { return failed_; }

 private:
  std::string command_;
  std::vector<std::string> args_;
  size_t next_ = 0;
  bool failed_ = false;
  bool options_ended_ = false;  // after "--" every argument is positional
};

}  // namespace uttex
