// zebsim: the command-line front of the stand-in kernel.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "host/cli/list.h"
#include "host/cli/mpi_ranks.h"
#include "host/cli/run.h"

#ifndef ZEB_VERSION
// Shown by --version when the build gives no version.
#define ZEB_VERSION "unknown"
#endif

#ifndef ZEB_DEFAULT_PLUGIN_DIR
// A relative path, resolved against the working directory, for a zebsim run from its build
// directory.
#define ZEB_DEFAULT_PLUGIN_DIR "plugins"
#endif

#ifndef ZEB_DEFAULT_MPI_MODULE
#define ZEB_DEFAULT_MPI_MODULE "zebsim_mpi.so"
#endif

namespace {

// The directory `relative` to zebsim's own (PREFIX/bin) where there is one, as for a zebsim
// installed under a prefix; nothing otherwise.
std::optional<std::filesystem::path> installed_beside_zebsim(const char* relative) {
  // The error_code overloads make a failure return nothing instead of throwing.
  std::error_code error;
  // The running executable's own path, through Linux's /proc; without it there is no installed
  // directory.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // For zebsim at P/bin/zebsim and relative "../lib/zebsim", this is P/bin/../lib/zebsim,
  // normalised below to P/lib/zebsim.
  const std::filesystem::path installed = self.parent_path() / relative;
  // A directory that does not exist gives false, so the caller falls back to the build's path.
  if (!std::filesystem::is_directory(installed, error)) return std::nullopt;
  return installed.lexically_normal();
}

// The plug-ins: ZEBSIM_PLUGINS where set; else those installed beside zebsim (PREFIX/bin and
// PREFIX/lib/zebsim/plugins); else the build's, for a zebsim run from its build directory.
std::filesystem::path default_plugin_dir() {
  // A set variable wins over both the installed and the build's directories, whatever it holds.
  if (const char* dir = std::getenv("ZEBSIM_PLUGINS")) return dir;
#ifdef ZEB_INSTALLED_PLUGIN_DIR
  if (auto installed = installed_beside_zebsim(ZEB_INSTALLED_PLUGIN_DIR)) return *installed;
#endif
  return ZEB_DEFAULT_PLUGIN_DIR;
}

// The module of --mpi, found as the plug-ins are: installed in zebsim's library directory
// (PREFIX/lib/zebsim) for an installed zebsim, else the build's.
std::filesystem::path mpi_module() {
#ifdef ZEB_INSTALLED_LIBRARY_DIR
  if (auto installed = installed_beside_zebsim(ZEB_INSTALLED_LIBRARY_DIR)) {
    // Only the module's file name is kept, so any directory in the build's path is replaced by the
    // installed one.
    return *installed / std::filesystem::path(ZEB_DEFAULT_MPI_MODULE).filename();
  }
#endif
  return ZEB_DEFAULT_MPI_MODULE;
}

}  // namespace

// Exit codes: 0 on success, 1 when list reports failures, 2 for a usage error or a thrown error;
// describe_deliverable's and the run commands' own codes are passed on.
int main(int argc, char** argv) {
  CLI::App app{"zebsim: runs the compiled behavioural models of the ZEB library", "zebsim"};
  // Exactly one command is needed; none or two is a parse error.
  app.require_subcommand(1);
  // Computed before parsing, so --plugins overrides it and CLI's directory check applies to a
  // given value.
  std::filesystem::path plugin_dir = default_plugin_dir();
  app.add_option("--plugins", plugin_dir,
                 "directory of the plug-ins (default: $ZEBSIM_PLUGINS, else those installed with "
                 "zebsim, else the build's)")
      ->check(CLI::ExistingDirectory);

  CLI::App* list = app.add_subcommand(
      "list", "load every deliverable, elaborate one instance of each, print a table");
  std::string deliverable;
  list->add_option("DELIVERABLE", deliverable,
                   "print this deliverable whole: ports, generics, corner tables, computed "
                   "defaults");

  host::cli::RunOptions run_options;
  std::filesystem::path output_dir;
  bool quiet = false;
  CLI::App* run = app.add_subcommand("run", "read a netlist, run its analyses, write the results");
  run->add_option("NETLIST", run_options.netlist, "the netlist file")->required();
  // Kept apart from run_options so that its own default output stays when -o is not given.
  run->add_option("-o,--output", output_dir,
                  "directory of the results (default: zebsim-out/NETLIST_NAME)");
  run->add_option("--format", run_options.formats,
                  "result formats, comma-separated: csv, raw (ngspice ASCII), vcd")
      ->capture_default_str();
  run->add_flag("--plot", run_options.plot, "also write a PNG of each analysis through gnuplot");
  run->add_option("--trace", run_options.trace,
                  "print the service calls of these instances (elaboration and simulation)")
      ->delimiter(',');
  run->add_flag("-q,--quiet", quiet, "no progress bar");
  run->add_flag("-v,--verbose", run_options.verbose,
                "print each attempt of the DC solver (Newton, gmin stepping, ...) on stderr, "
                "and each run's analyses in a plan of runs");
  run->add_option("-j,--jobs", run_options.jobs,
                  "carry out a plan's runs on N local worker processes (default: in zebsim)")
      ->check(CLI::Range(1, 1024));
  bool mpi = false;
  run->add_flag("--mpi", mpi,
                "carry out a plan's runs on MPI ranks: mpirun -n K zebsim run --mpi NETLIST");

  app.set_version_flag("--version", "zebsim " ZEB_VERSION);
  // Bare zebsim prints help and succeeds instead of failing for want of a command.
  if (argc == 1) {
    std::cout << app.help();
    return 0;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and the version end the run successfully; every other error is one of usage.
    if (error.get_exit_code() == 0) return app.exit(error);
    // argv[1] exists, since argc == 1 returned above.
    const std::string first = argv[1];
    const bool command = first == "list" || first == "run";
    // A first word that is neither a command nor an option is named; every other error gets CLI's
    // own message.
    if (!command && (first.empty() || first[0] != '-')) {
      std::cerr << "zebsim: unknown command '" << first << "'; the commands are list and run\n";
    } else {
      std::cerr << "zebsim: " << error.what() << "\nRun with --help for more information.\n";
    }
    return 2;
  }

  try {
    // A subcommand converts to true when it was given on the command line.
    if (*list && !deliverable.empty()) {
      return host::cli::describe_deliverable(plugin_dir, deliverable, std::cout, std::cerr);
    }
    if (*list) return host::cli::list_deliverables(plugin_dir, std::cout) == 0 ? 0 : 1;
    if (*run) {
      if (!output_dir.empty()) run_options.output_dir = output_dir;
      run_options.plugin_dir = plugin_dir;
      run_options.progress = !quiet;
      // --mpi is tested first, so it takes over even when -j is also given.
      if (mpi) return host::cli::run_on_mpi_ranks(mpi_module(), run_options, std::cout, std::cerr);
      return host::cli::run_command(run_options, std::cout, std::cerr);
    }
  } catch (const std::exception& error) {
    // Errors thrown by the commands, such as a load or netlist failure, end with code 2.
    std::cerr << "zebsim: " << error.what() << '\n';
    return 2;
  }
  return 0;
}
