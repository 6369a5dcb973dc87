// The tessaro program.
#include <iostream>
#include <string>
#include <vector>

#include "tessaro/app/batch.h"
#include "tessaro/app/test_modes.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (auto status = tessaro::runSelfTestMode(std::cerr)) return *status;
  std::vector<std::string> args(argv + 1, argv + argc);
  return tessaro::batchMain(args, std::cin, std::cout, std::cerr);
}
