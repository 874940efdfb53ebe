// uttex info FILE... [--json] [--validate]: what the library reports about each file, and
// with --validate what is inconsistent in a DDS file's header.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "dds_validation.h"
#include "image_file.h"
#include "names.h"

namespace uttex {
namespace {

// One input file's outcome: the library's information when `ok`, otherwise the failure text.
// `issues` is meaningful only when `validated`.
struct Row {
  std::string file;
  bool ok = false;
  UtImageInfo info = {};
  std::string error;
  bool validated = false;  // a DDS file whose header was checked
  std::vector<std::string> issues;
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Rows are printed in input order, with a comma before every object after the first. Failed rows
// carry "error" in place of the information fields. "issues" appears on every validated row, even
// a failed one.
void PrintJson(const std::vector<Row>& rows) {
  std::printf("[");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::printf("%s\n  {\"file\": %s, ", i ? "," : "", JsonString(row.file).c_str());
    std::string issues;
    if (row.validated) {
      issues = ", \"issues\": [";
      for (size_t k = 0; k < row.issues.size(); ++k)
        issues += (k ? ", " : "") + JsonString(row.issues[k]);
      issues += "]";
    }
    if (!row.ok) {
      std::printf("\"error\": %s%s}", JsonString(row.error).c_str(), issues.c_str());
      continue;
    }
    const UtImageInfo& info = row.info;
    std::printf(
        "\"fileFormat\": \"%s\", \"type\": \"%s\", \"width\": %u, \"height\": %u, "
        "\"depth\": %u, \"levels\": %u, \"format\": \"%s\"%s}",
        FileFormatName(info.ImageFileFormat), ResourceTypeName(info.ResourceType), info.Width,
        info.Height, info.Depth, info.MipLevels, PixelFormatName(info.Format).c_str(),
        issues.c_str());
  }
  // An empty list prints "[]" with no line break inside.
  std::printf("%s]\n", rows.empty() ? "" : "\n");
}

void PrintTable(const std::vector<Row>& rows) {
  const std::vector<std::string> headings = {"FILE",   "FILE FORMAT", "TYPE",   "WIDTH",
                                             "HEIGHT", "DEPTH",       "LEVELS", "FORMAT"};
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    // Failed rows are left out, since their messages already went to stderr.
    if (!row.ok) continue;
    const UtImageInfo& info = row.info;
    cells.push_back({row.file, FileFormatName(info.ImageFileFormat),
                     ResourceTypeName(info.ResourceType), std::to_string(info.Width),
                     std::to_string(info.Height), std::to_string(info.Depth),
                     std::to_string(info.MipLevels), PixelFormatName(info.Format)});
  }
  // With no readable file, not even the headings are printed.
  if (cells.empty()) return;
  std::vector<size_t> widths;
  for (const std::string& heading : headings) widths.push_back(heading.size());
  // Each column is as wide as the longest of its heading and its cells.
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  // Text columns align left, the numbers (columns 3 to 6) right.
  auto print = [&](const std::vector<std::string>& line) {
    std::string text;
    for (size_t c = 0; c < line.size(); ++c) {
      const std::string pad(widths[c] - line[c].size(), ' ');
      const bool number = c >= 3 && c <= 6;
      if (c) text += "  ";
      // The last column, FORMAT, is not padded, so lines end without trailing spaces. Number
      // columns are padded on the left.
      text += number ? pad + line[c] : (c + 1 == line.size() ? line[c] : line[c] + pad);
    }
    std::printf("%s\n", text.c_str());
  };
  print(headings);
  for (const auto& line : cells) print(line);
}

void PrintIssues(const std::vector<Row>& rows) {
  bool first = true;
  for (const Row& row : rows) {
    if (!row.validated) continue;
    // A blank line separates the notes from the table, printed once before the first validated
    // file.
    if (first) std::printf("\n");
    first = false;
    // A validated header with no issues still gets one line, so every validated file appears.
    if (row.issues.empty()) std::printf("%s: the DDS header is consistent\n", row.file.c_str());
    for (const std::string& issue : row.issues)
      std::printf("%s: %s\n", row.file.c_str(), issue.c_str());
  }
}

}  // namespace

int RunInfo(int argc, char** argv) {
  CommandLine args("info", argc, argv);
  bool json = false;
  bool validate = false;
  std::vector<std::string> files;
  // Each pass takes one argument; anything that is neither a known flag nor a positional file goes
  // to RejectNext.
  while (!args.Done()) {
    if (args.Flag("--json")) {
      json = true;
    } else if (args.Flag("--validate")) {
      validate = true;
    } else if (auto file = args.Positional()) {
      files.push_back(*file);
    } else {
      args.RejectNext();
    }
  }
  // Missing files are reported only when no earlier usage error was found.
  if (!args.failed() && files.empty()) args.Error("no input files");
  if (args.failed()) return kExitUsage;

  std::vector<Row> rows;
  bool failed = false;
  for (const std::string& file : files) {
    Row row;
    row.file = file;
    const HRESULT hr = ReadImageInfo(file, &row.info);
    row.ok = SUCCEEDED(hr);
    if (!row.ok) {
      row.error = ReadFailure(file, hr);
      std::fprintf(stderr, "uttex info: %s\n", row.error.c_str());
      failed = true;
    }
    // Validation runs even for files the library refused, so a DDS file it can't read may still
    // get header notes; non-DDS files stay unvalidated.
    if (validate) row.validated = ValidateDdsHeader(file, &row.issues);
    rows.push_back(row);
  }
  if (json)
    PrintJson(rows);
  else
    PrintTable(rows), PrintIssues(rows);
  // Only files the library could not read make the exit code kExitFailed; header issues never do.
  return failed ? kExitFailed : kExitOk;
}

}  // namespace uttex
