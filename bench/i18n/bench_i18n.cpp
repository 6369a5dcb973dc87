// Translating finished texts (history lines, prompts) against a catalogue of the size the
// program has: a few thousand entries, a third of them with placeholders.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tessaro/base/i18n.h"

using namespace tessaro;
using Clock = std::chrono::steady_clock;

// Loads 3001 generated pairs, switches to English and times translate on four texts: one stored
// literally, one that fits a placeholder pattern, one whose captured part fits another pattern,
// and one found nowhere. The catalogue and the language must be set before the first translate
// call.
int main() {
  std::vector<std::pair<std::string, std::string>> batch;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    // Multiples of three become patterns, which fixes the numbers used in runs: 2997 and 3 are
    // patterns, while 1501 is a fixed text.
    if (i % 3 == 0)
      batch.push_back({"Mensaje número " + n + " con {a} y {b} objetos",
                       "Message " + n + " with {a} and {b} objects"});
    else
      batch.push_back(
          {"Texto fijo número " + n + " para la línea", "Fixed text " + n + " for the line"});
  }
  batch.push_back({"Deshecho: {a}", "Undone: {a}"});
  addTranslations(batch);
  setLanguage("en");

  struct Run {
    const char* what;
    std::string text;
  };
  const Run runs[] = {
      {"exact entry", "Texto fijo número 1501 para la línea"},
      {"pattern entry", "Mensaje número 2997 con 12 y capa «MUROS» objetos"},
      {"nested pattern", "Deshecho: Mensaje número 3 con 1 y 2 objetos"},
      {"no entry", "Una frase que no está en el catálogo, con 40 caracteres más"},
  };
  translate("warm-up: sorts the patterns once");
  for (const auto& run : runs) {
    const int count = 2000;
    const auto start = Clock::now();
    std::size_t size = 0;
    // Adding up the sizes uses each result; divided by count, the sum gives the byte length of one
    // translation.
    for (int i = 0; i < count; ++i) size += translate(run.text, false).size();
    const double us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
    std::printf("%-16s %8.2f us per text (%zu)\n", run.what, us, size / count);
  }
  return 0;
}
