// The tessaro program.
#include <iostream>
#include <string>
#include <vector>

#include "tessaro/app/batch.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return tessaro::batchMain(args, std::cin, std::cout, std::cerr);
}
