/*
 * The command-line program's entry point, which returns CliMain's result as exit code.
 */
#include "cli/cli_program.h"

int main(int argc, char** argv) {
  return velmora::CliMain(argc, argv);
}
