// A driver for the fuzz target without libFuzzer, for the test suite: feeds the seed files
// and then random mutations of them (bytes changed, inserted and removed, lines cut,
// pieces of two seeds joined) to LLVMFuzzerTestOneInput for FUZZ_SECONDS (default 60).
// Built with the ordinary compiler, so the sanitizers of the test build watch it.
//
//   tessaro_dxf_read_fuzz_replay SEED_DIR...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run(const std::string& s) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string mutate(std::mt19937_64& rng, const std::vector<std::string>& seeds) {
  std::string s = seeds[rng() % seeds.size()];
  const int edits = 1 + static_cast<int>(rng() % 16);
  for (int k = 0; k < edits && !s.empty(); ++k) {
    const size_t at = rng() % s.size();
    switch (rng() % 6) {
      case 0:
        s[at] = static_cast<char>(rng());
        break;
      case 1:
        s.insert(at, 1, "0123456789-.\n\r eE+"[rng() % 19]);
        break;
      case 2:
        s.erase(at, 1 + rng() % 64);
        break;
      case 3:
        s.resize(at);  // cut short
        break;
      case 4: {  // a piece of another seed
        const std::string& o = seeds[rng() % seeds.size()];
        if (!o.empty()) {
          const size_t from = rng() % o.size();
          s.insert(at, o.substr(from, 1 + rng() % 512));
        }
        break;
      }
      default: {  // a huge or odd number after a line break
        static const char* odd[] = {"1e308", "-1e309", "nan", "99999999999", "-2147483648", "\xFF\xFE"};
        const size_t nl = s.find('\n', at);
        if (nl != std::string::npos) s.insert(nl + 1, std::string(odd[rng() % 6]) + "\n");
        break;
      }
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
      if (!e.is_regular_file() || e.file_size() > 60000) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream b;
      b << in.rdbuf();
      seeds.push_back(b.str());
    }
  }
  if (seeds.empty()) seeds.push_back("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n  0\nENDSEC\n  0\nEOF\n");
  for (const std::string& s : seeds) run(s);
  const char* env = std::getenv("FUZZ_SECONDS");
  const double seconds = env ? std::atof(env) : 60;
  std::mt19937_64 rng(20261219);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    run(mutate(rng, seeds));
    ++runs;
  }
  std::printf("%ld mutated inputs from %zu seeds, no fault\n", runs, seeds.size());
  return 0;
}
