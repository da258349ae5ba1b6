// qztr: the tracer that the vectorize command starts. See qztr --help.

#include <cstdio>
#include <string>
#include <vector>

#include "Qztr.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vorlan::qztr::RunQztr(args, stdout, stderr);
}
