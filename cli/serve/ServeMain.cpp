// varlune-serve: the program behind `varlune-cli serve`, which execs it. Serving needs the HTTP server, TLS-grade
// randomness, the whole engine and the embedded interface; keeping them in a program of their own spares every
// `convert` or `pages` run from loading them.
#include <span>
#include <string_view>
#include <vector>

namespace varlune::cli {
int runServe(std::span<const std::string_view> arguments);
}

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return varlune::cli::runServe(arguments);
}
