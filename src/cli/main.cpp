// qmw: Quillmarch's command-line tool over the engine alone.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kHelp[] =
    "qmw: work on Quillmarch hypertext documents without the desktop program\n"
    "\n"
    "usage: qmw COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  version   print the version of qmw\n"
    "  help      print this text\n";

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "help";
  if (command == "version" || command == "--version") {
    std::printf("qmw %s\n", QM_VERSION);
    return 0;
  }
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::fprintf(stderr, "qmw: unknown command \"%s\"; see qmw help\n", command.c_str());
  return 2;
}
