#include "tessaro/core/name.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace tessaro {
namespace {

// Interned texts are never freed: names are few, and records point at them directly.
struct Pool {
  std::mutex mutex;
  std::deque<std::string> texts;  // stable addresses
  std::unordered_map<std::string_view, const std::string*> index;
  const std::string* empty;
  Pool() {
    texts.emplace_back();
    empty = &texts.back();
  }
};

Pool& pool() {
  static Pool* p = new Pool();  // outlives every static record
  return *p;
}

const std::string* intern(std::string_view text) {
  Pool& p = pool();
  if (text.empty()) return p.empty;
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.index.find(text);
  if (it != p.index.end()) return it->second;
  const std::string& s = p.texts.emplace_back(text);
  p.index.emplace(std::string_view(s), &s);
  return &s;
}

}  // namespace

Name::Name() : text_(pool().empty) {}
Name::Name(std::string_view text) : text_(intern(text)) {}

}  // namespace tessaro
