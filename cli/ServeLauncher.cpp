// varlune-cli serve: runs varlune-serve, the program beside this one, in this process (exec), so the caller's
// signals, exit status and process id stay the server's.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varlune::cli {
namespace {

constexpr const char* kServeProgram = "varlune-serve";

}  // namespace

int runServe(std::span<const std::string_view> arguments) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "varlune-cli serve: cannot find this program's folder: " << error.message() << "\n";
    return 1;
  }
  const std::string program = (self.parent_path() / kServeProgram).string();
  std::vector<std::string> texts{program};
  for (std::string_view argument : arguments) texts.emplace_back(argument);
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  std::cerr << "varlune-cli serve: cannot start " << program << ": " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace varlune::cli
