// The command-line manners every program of the toolkit shares: --help
// prints the usage line and a text saying what the program reads and writes,
// --version prints "NAME (tcrecon) VERSION", and anything the program does
// not know prints the usage on standard error and ends with status 2 before
// a single file is opened.
//
// A program that takes no argument of its own hands its whole command line
// to only_standard_options(). A program with arguments of its own walks its
// command line itself, asks standard_option() about each argument before
// looking at it, and calls bad_usage() for anything it cannot use:
//
//   for (int i = 1; i < argc; ++i) {
//     const std::string_view arg = argv[i];
//     if (const auto status = cli::standard_option(kCommandLine, arg)) return *status;
//     if (arg == "--all") { ... } else { return cli::bad_usage(kCommandLine); }
//   }
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "tcrecon/version.hpp"

namespace cli {

// What a program says about its own command line.
struct CommandLine {
  // The name --version and the hint print, e.g. "trackplan".
  std::string_view name;
  // The usage line without its newline, "usage: trackplan [--help | --version]".
  std::string_view usage;
  // Printed by --help right after the usage line, newlines included.
  std::string_view help;
  // Whether a bad command line, after the usage, also says
  // "Run 'NAME --help' for more."
  bool hint = true;
};

// Standard output that could not be written (a full disk, a closed pipe) is
// a failed run, not a printed help: status 1 and the reason on standard error.
inline int finish_stdout(const CommandLine& cl) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int err = errno;
  std::fprintf(stderr, "%.*s: cannot write standard output: %s\n", static_cast<int>(cl.name.size()),
               cl.name.data(), std::strerror(err));
  return 1;
}

// --help: the usage line, then the help text, on standard output.
inline int print_help(const CommandLine& cl) {
  std::fwrite(cl.usage.data(), 1, cl.usage.size(), stdout);
  std::fputc('\n', stdout);
  std::fwrite(cl.help.data(), 1, cl.help.size(), stdout);
  return finish_stdout(cl);
}

// --version: "NAME (tcrecon) VERSION" on standard output.
inline int print_version(const CommandLine& cl) {
  std::fwrite(cl.name.data(), 1, cl.name.size(), stdout);
  std::printf(" (tcrecon) %s\n", tcrecon::kVersion);
  return finish_stdout(cl);
}

// A command line the program cannot use: the usage (and the hint) on
// standard error. Returns the status 2 the program ends with.
inline int bad_usage(const CommandLine& cl) {
  std::fwrite(cl.usage.data(), 1, cl.usage.size(), stderr);
  std::fputc('\n', stderr);
  if (cl.hint) {
    std::fprintf(stderr, "Run '%.*s --help' for more.\n", static_cast<int>(cl.name.size()),
                 cl.name.data());
  }
  return 2;
}

// Answers --help or --version and gives the status to end with; any other
// argument is the program's own business (no value).
inline std::optional<int> standard_option(const CommandLine& cl, std::string_view arg) {
  if (arg == "--help") return print_help(cl);
  if (arg == "--version") return print_version(cl);
  return std::nullopt;
}

// For a program that takes no argument of its own: no value when there is
// no argument (the program runs), otherwise the status to end with at once:
// a lone --help or --version is answered, anything else is a bad usage.
inline std::optional<int> only_standard_options(int argc, char** argv, const CommandLine& cl) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2) {
    if (const auto status = standard_option(cl, argv[1])) return status;
  }
  return bad_usage(cl);
}

}  // namespace cli
