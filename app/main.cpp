// The vareru command-line tool.
#include <CLI/CLI.hpp>
#include <iostream>

#include "generated/build_info.h"

int main(int argc, char** argv) {
  CLI::App app{"Vareru: generates a web application from a database schema and a template package"};
  app.require_subcommand(0, 1);
  bool version = false;
  app.add_flag("--version", version, "Print the library version and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (version) {
    std::cout << VARERU_VERSION_TEXT << "\n";
    return 0;
  }
  if (argc == 1) {
    std::cout << app.help();
    return 0;
  }
  return 0;
}
