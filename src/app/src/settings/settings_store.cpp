#include "tessaro/app/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <system_error>

#include "tessaro/base/i18n.h"
#include "tessaro/dxf/file_writer.h"

namespace tessaro {

namespace {

TESSARO_TRANSLATIONS(settingsStore, {{"excepción desconocida", "unknown exception"}});

// Bounds on what is read as a settings file: anything larger or deeper is no record this
// program wrote, and reading it could take the memory or the stack of every start.
constexpr std::size_t kMaxSettingsBytes = 16u << 20;
constexpr int kMaxSettingsDepth = 64;

struct TooDeep {};

// The bytes of a regular file of at most kMaxSettingsBytes. Anything else (a folder, a FIFO,
// a device, a file that cannot be opened) gives nothing; a FIFO is opened without waiting for
// a writer.
std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxSettingsBytes) {
    std::string text;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.clear();
        break;
      }
      if (n == 0) {
        bytes = std::move(text);
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > kMaxSettingsBytes) break;  // it grew while being read
    }
  }
  ::close(fd);
  return bytes;
}

std::optional<nlohmann::json> readStored(const std::filesystem::path& file) {
  const std::optional<std::string> text = readRegularFile(file);
  if (!text) return std::nullopt;
  // The parser keeps its own stack, but copying, merging and writing a value recurse into
  // it: nesting is limited so that none of them can run out of stack.
  const nlohmann::json::parser_callback_t depthLimit = [](int depth, nlohmann::json::parse_event_t,
                                                          nlohmann::json&) {
    if (depth > kMaxSettingsDepth) throw TooDeep{};
    return true;
  };
  try {
    auto parsed = nlohmann::json::parse(*text, depthLimit, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

// Hands the provider keys found in a stored record to `keep`; true when there were any.
bool moveSecrets(const AppSettings& settings,
                 const std::function<void(const std::string&, const std::string&)>& keep) {
  bool found = false;
  if (!settings.aiProviders.is_array()) return false;
  for (const auto& p : settings.aiProviders) {
    if (!p.is_object() || !p.contains("apiKey") || !p["apiKey"].is_string()) continue;
    const std::string key = p["apiKey"].get<std::string>();
    if (key.empty()) continue;
    found = true;
    if (keep) keep(p.value("id", std::string()), key);
  }
  return found;
}

}  // namespace

std::filesystem::path defaultSettingsPath() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "tessaro" / "settings.v1.json";
}

std::filesystem::path damagedFileName(const std::filesystem::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return file.string() + ".dañado-" + stamp;
}

SettingsStore::SettingsStore() : current_(std::make_shared<const AppSettings>()) {}

SettingsStore::SettingsStore(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(std::move(options)) {
  auto stored = readStored(*file_);
  if (!stored || !stored->is_object()) {
    // A regular file with content that is no settings record (damaged, cut short, written
    // by hand) stays with the user: the first change would otherwise write over it.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(*file_, ec);
    if (!ec && std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(*file_, ec) > 0 && !ec) {
      const auto aside = damagedFileName(*file_);
      std::filesystem::rename(*file_, aside, ec);
      if (!ec) setAside_ = aside;
    }
  }
  current_ =
      std::make_shared<const AppSettings>(stored ? settingsFromStored(*stored) : AppSettings{});
  // Keys found in the file leave it once something can hold them.
  if (stored && options_.keepSecret && moveSecrets(*current_, options_.keepSecret)) write();
}

void SettingsStore::update(const std::function<void(AppSettings&)>& edit) {
  AppSettings next = *current_;
  edit(next);
  commit(std::move(next));
}

void SettingsStore::change(const nlohmann::json& partial) {
  commit(mergeSettings(*current_, partial));
}

void SettingsStore::commit(AppSettings next) {
  current_ = std::make_shared<const AppSettings>(std::move(next));
  write();
  notify();
}

void SettingsStore::write() {
  lastWriteOk_ = false;
  if (!file_) return;
  try {
    std::error_code ignored;
    std::filesystem::create_directories(file_->parent_path(), ignored);
    // Texts that are not valid UTF-8 (a path from the system, say) are stored with
    // replacement characters rather than failing every later write.
    const std::string text =
        settingsToJson(*current_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    writeFileReplacing(*file_, text + "\n");
    lastWriteOk_ = true;
  } catch (const std::exception&) {
    // The change still applies for the running program.
  }
}

SettingsStore::Unsubscribe SettingsStore::subscribe(Observer observer) {
  const std::uint64_t id = nextId_++;
  observers_->push_back({id, std::make_shared<Observer>(std::move(observer))});
  return [weak = std::weak_ptr(observers_), id] {
    if (auto list = weak.lock()) std::erase_if(*list, [id](const Entry& e) { return e.id == id; });
  };
}

void SettingsStore::notify() {
  // A copy: observers may subscribe or unsubscribe while being called.
  const std::vector<Entry> snapshot = *observers_;
  const auto settings = current_;
  for (const auto& entry : snapshot) {
    const bool stillSubscribed = std::any_of(observers_->begin(), observers_->end(),
                                             [&](const Entry& e) { return e.id == entry.id; });
    if (!stillSubscribed) continue;
    try {
      (*entry.observer)(*settings);
    } catch (const std::exception& e) {
      if (options_.onInternalError) options_.onInternalError(e.what());
    } catch (...) {
      if (options_.onInternalError) options_.onInternalError("excepción desconocida");
    }
  }
}

}  // namespace tessaro
