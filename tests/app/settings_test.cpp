/*
 * Checks how settings are read from JSON, migrated, clamped and kept in a file, and how the store
 * tells its observers about changes. The record tests call the conversion functions directly,
 * while the store tests put raw text in a private folder, build a SettingsStore on it and often
 * read the result through a second store, so that only what reached the disk counts. Reading
 * happens when a store is constructed; `change` and `update` then alter the record in memory,
 * write it and call the observers. Some tests alter process-wide state, such as the file size
 * limit or environment variables, and put it back afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tessaro/app/app_settings.h"
#include "tessaro/app/settings_store.h"

namespace tessaro {

// Readable failures: the record as stored, plus the secrets it would leave out.
void PrintTo(const AppSettings& s, std::ostream* os) {
  *os << settingsToJson(s).dump() << " providers " << s.aiProviders.dump();
}

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(AppSettingsTest, StoredKeysAreMergedOverTheDefaults) {
  AppSettings expected;
  expected.grid = true;
  EXPECT_EQ(settingsFromStored(json{{"grid", true}}), expected);

  // Values of the wrong type keep the default; integers are rounded; partial objects keep
  // the defaults of their missing members; unknown keys are kept as they are.
  const json stored = {{"ortho", "yes"},
                       {"pickbox", 7.6},
                       {"aperture", 1e300},
                       {"cursorSize", -4294967296LL},
                       {"lastUpdateCheck", 1766112000123LL},
                       {"osnapModes", {"end", 3}},
                       {"dockWidth", {{"left", 200}}},
                       {"macros", {{{"name", "M1"}, {"body", "LINEA"}}}},
                       {"userAliases", {{"LL", "LINE"}}}};
  // Ranges must be checked before a number is narrowed: -4294967296 is -2^32, which cut to 32 bits
  // would be 0, and 1e300 fits no integer type at all.
  const AppSettings s = settingsFromStored(stored);
  EXPECT_FALSE(s.ortho);
  EXPECT_EQ(s.pickbox, 8);
  EXPECT_EQ(s.aperture, 10);    // out of range: default
  EXPECT_EQ(s.cursorSize, 30);  // out of range: default
  // This value is far above the 32-bit limit of 2147483647, so it has to travel as a 64-bit
  // integer.
  EXPECT_EQ(s.lastUpdateCheck, 1766112000123LL);
  // One element of the wrong type rejects the whole list; the valid "end" beside it is not kept.
  EXPECT_EQ(s.osnapModes, AppSettings{}.osnapModes);
  // 200 comes from the record and 560 is the default of the side it leaves out.
  EXPECT_EQ(s.dockWidth, (DockWidth{200, 560}));
  EXPECT_EQ(s.extra.at("macros"), stored.at("macros"));
  EXPECT_EQ(s.userAliases.at("LL"), "LINE");
  // Saving and loading again must change nothing, including the unknown keys held in `extra`.
  EXPECT_EQ(settingsFromStored(settingsToJson(s)), s);

  for (const json& notARecord : {json(nullptr), json::array({1, 2}), json("texto"), json(3)})
    EXPECT_EQ(settingsFromStored(notARecord), AppSettings{}) << notARecord.dump();
}

TEST(AppSettingsTest, OlderRecordsAreMigrated) {
  struct Case {
    json stored;
    std::string theme;
    std::string accent;
  };
  // The outcome depends on which other keys the record has: "system" becomes "dark" unless
  // `uiProfile` is present, and "indigo" becomes "naranja" unless `drawingGuide` is present.
  // "light" and "verde" pass through unchanged.
  const Case cases[] = {
      {{{"theme", "system"}}, "dark", "naranja"},
      {{{"theme", "system"}, {"uiProfile", "3d"}}, "system", "naranja"},
      {{{"theme", "light"}}, "light", "naranja"},
      {{{"accent", "indigo"}}, "dark", "naranja"},
      {{{"accent", "indigo"}, {"drawingGuide", false}}, "dark", "indigo"},
      {{{"accent", "verde"}}, "dark", "verde"},
  };
  for (const auto& c : cases) {
    const AppSettings s = settingsFromStored(c.stored);
    EXPECT_EQ(s.theme, c.theme) << c.stored.dump();
    EXPECT_EQ(s.accent, c.accent) << c.stored.dump();
  }
  // A plain merge (a change from the running program) never migrates.
  EXPECT_EQ(mergeSettings(AppSettings{}, {{"theme", "system"}}).theme, "system");
}

TEST(AppSettingsTest, ProviderKeysAreNeverStored) {
  AppSettings s;
  s.aiProviders[0]["apiKey"] = "sk-secreta";
  const json stored = settingsToJson(s);
  EXPECT_FALSE(stored.at("aiProviders")[0].contains("apiKey"));
  EXPECT_EQ(stored.at("aiProviders")[0].at("id"), "claude");
  // Searches the whole text, so the key cannot have moved to another member either.
  EXPECT_EQ(stored.dump().find("sk-secreta"), std::string::npos);
}

TEST(AppSettingsTest, OptionNumbersAreRoundedAndClamped) {
  AppSettings s;
  s.cursorSize = 1;
  s.pickbox = 99;
  s.aperture = 2;
  s.autosaveMinutes = -5;
  s.uiScale = 250;
  // Clamping goes to the nearest limit, unlike loading, where a number out of range falls back to
  // the default: 99 becomes 30 and 1 becomes 5, while 2 is within its range and stays.
  const AppSettings c = clampOptionRanges(s);
  EXPECT_EQ(c.cursorSize, 5);
  EXPECT_EQ(c.pickbox, 30);
  EXPECT_EQ(c.aperture, 2);
  EXPECT_EQ(c.autosaveMinutes, 0);
  EXPECT_EQ(c.uiScale, 200);
  // A half rounds up, 12.5 to 13.
  EXPECT_EQ(clampOption(12.5, 1, 30), 13);
  // NaN compares false with everything, so it needs a defined result: the lower limit.
  EXPECT_EQ(clampOption(std::nan(""), 1, 30), 1);
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side, and tests within a run, out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("tessaro-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // Only the path is set here. The folder is not created until store() or the settings store
    // itself does it, which the first-write test relies on.
    file_ = dir_ / "tessaro" / "settings.v1.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void store(const std::string& text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string stored() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lists everything beside the settings file, so a temporary file left by a write shows up as an
  // extra name.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(SettingsStoreTest, UnreadableStoresGiveTheDefaults) {
  // A million open brackets would exhaust the stack of a parser that recurses once per level. The
  // valid `grid` before them must not be taken over either: the record is refused as a whole.
  const std::string deep =
      R"({"grid": true, "x": )" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
  for (const std::string& text : {std::string(), std::string("{no es json"), std::string("[1, 2]"),
                                  std::string("\"texto\""), deep}) {
    store(text);
    EXPECT_EQ(*SettingsStore(file_).current(), AppSettings{}) << text.substr(0, 40);
  }
  // Too large: a sparse file of 17 MB.
  store(R"({"grid": true}                  )");
  // Growing the file adds zeros without writing them out, so the test gets the size without the
  // cost.
  fs::resize_file(file_, 17u << 20);
  EXPECT_EQ(*SettingsStore(file_).current(), AppSettings{});
  // Not a regular file: a folder, and a FIFO nobody writes to (which must not be waited on).
  fs::remove(file_);
  fs::create_directory(file_);
  EXPECT_EQ(*SettingsStore(file_).current(), AppSettings{});
  fs::remove(file_);
  // mkfifo fails if the name is taken, hence the removal of the folder just before.
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  ::alarm(20);  // a wait ends the test program instead of hanging it
  // Opening a FIFO for reading normally blocks until someone opens it for writing.
  EXPECT_EQ(*SettingsStore(file_).current(), AppSettings{});
  ::alarm(0);
  // Last case: neither the file nor its folder exists.
  fs::remove_all(dir_);
  EXPECT_EQ(*SettingsStore(file_).current(), AppSettings{});
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptAsideBeforeAChangeReplacesIt) {
  const std::string damaged = R"({"grid": true, "osnapModes": ["end", )";  // cut short
  store(damaged);
  SettingsStore s(file_);
  // The damaged file is moved away during construction, before any change is asked for.
  ASSERT_TRUE(s.setAside().has_value());
  EXPECT_NE(s.setAside()->filename().string().find("settings.v1.json.dañado-"), std::string::npos);
  // This write creates a new settings file under the usual name; the copy set aside must keep its
  // bytes, down to the cut end.
  s.update([](AppSettings& a) { a.grid = true; });
  std::ifstream in(*s.setAside(), std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), damaged);
  EXPECT_TRUE(SettingsStore(file_).current()->grid);
  // An empty file holds nothing to keep, and a good one stays where it is.
  store("");
  EXPECT_FALSE(SettingsStore(file_).setAside().has_value());
  store(R"({"grid": false})");
  EXPECT_FALSE(SettingsStore(file_).setAside().has_value());
  EXPECT_TRUE(fs::exists(file_));
}

TEST_F(SettingsStoreTest, NestedUnknownKeysWithinTheLimitAreKept) {
  // 60 levels are accepted, against the million refused above, so the depth limit lies somewhere
  // between and must not drop ordinary nested data.
  const std::string nested = std::string(60, '[') + "1" + std::string(60, ']');
  store(R"({"grid": true, "x": )" + nested + "}");
  const AppSettings s = *SettingsStore(file_).current();
  EXPECT_TRUE(s.grid);
  EXPECT_EQ(s.extra.at("x"), json::parse(nested));
}

TEST_F(SettingsStoreTest, ChangesAreWrittenAndReadBack) {
  store(R"({"grid": true, "macros": [{"name": "M1"}]})");
  {
    SettingsStore settings(file_);
    // `change` merges a JSON patch, while `update` below edits the record through a function; both
    // must end up in the same file.
    settings.change({{"pickbox", 12}});
    EXPECT_TRUE(settings.lastWriteSucceeded());
    settings.update([](AppSettings& s) { s.language = "en"; });
    EXPECT_TRUE(settings.current()->grid);
  }
  const AppSettings back = *SettingsStore(file_).current();
  AppSettings expected;
  expected.grid = true;
  expected.pickbox = 12;
  expected.language = "en";
  // The program does not know `macros`, yet rewriting the file must carry it along.
  expected.extra["macros"] = json::array({{{"name", "M1"}}});
  EXPECT_EQ(back, expected);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.v1.json"});
}

TEST_F(SettingsStoreTest, TextsThatAreNotUtf8DoNotStopTheWrites) {
  SettingsStore settings(file_);
  // The byte 0xFF never occurs in UTF-8, and the JSON library throws on such text by default when
  // it writes it out.
  settings.update([](AppSettings& s) { s.odaPath = "/opt/oda\xff/bin"; });
  EXPECT_TRUE(settings.lastWriteSucceeded());
  // The bad path is still in the record, so a second, unrelated change shows that it does not
  // block later writes.
  settings.update([](AppSettings& s) { s.grid = true; });
  EXPECT_TRUE(settings.lastWriteSucceeded());
  EXPECT_TRUE(SettingsStore(file_).current()->grid);
}

TEST_F(SettingsStoreTest, FolderIsCreatedOnFirstWrite) {
  SettingsStore settings(file_);
  settings.update([](AppSettings& s) { s.ortho = true; });
  EXPECT_TRUE(settings.lastWriteSucceeded());
  EXPECT_TRUE(json::parse(stored()).at("ortho").get<bool>());
}

TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFileAndKeepsTheChange) {
  store(R"({"grid": true})");
  const std::string before = stored();
  SettingsStore settings(file_);
  // A file size limit makes the write fail part-way, as a full disk would.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, the write
  // call returns an error instead, and that is the path under test.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; with the hard limit untouched the old value can be set again
  // without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int notified = 0;
  auto unsubscribe = settings.subscribe([&](const AppSettings&) { ++notified; });
  // The change applies in memory and observers hear of it once, although its write fails.
  settings.update([](AppSettings& s) { s.grid = false; });
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(settings.lastWriteSucceeded());
  EXPECT_FALSE(settings.current()->grid);
  EXPECT_EQ(notified, 1);
  // The new text must not go straight into the old file, or the 64-byte limit would leave it cut
  // short here.
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.v1.json"});
}

TEST_F(SettingsStoreTest, ProviderKeysFoundInTheFileAreHandedOverAndRemoved) {
  store(R"({"aiProviders": [{"id": "claude", "kind": "anthropic", "apiKey": "sk-1"},
                            {"id": "local", "kind": "openai", "apiKey": ""}]})");
  std::vector<std::pair<std::string, std::string>> kept;
  SettingsStore::Options options;
  // Called while the store is being constructed, so it has to be set in the options beforehand.
  options.keepSecret = [&](const std::string& id, const std::string& key) {
    kept.emplace_back(id, key);
  };
  SettingsStore settings(file_, options);
  // The empty key of "local" is not handed over, only the real one.
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{{"claude", "sk-1"}}));
  // No change was requested: finding a key is enough for the constructor to rewrite the file
  // without it.
  EXPECT_EQ(stored().find("sk-1"), std::string::npos);
  // The running program still has it until the credential store takes over.
  EXPECT_EQ(settings.current()->aiProviders[0].at("apiKey"), "sk-1");
}

TEST_F(SettingsStoreTest, ObserversAreCalledInOrderAndOneThatThrowsStopsNoOther) {
  std::vector<std::string> errors;
  SettingsStore::Options options;
  options.onInternalError = [&](const std::string& m) { errors.push_back(m); };
  SettingsStore settings(file_, options);
  std::vector<std::string> calls;
  // Records the value it is given, "a7", to show that observers receive the record after the
  // change.
  auto a = settings.subscribe(
      [&](const AppSettings& s) { calls.push_back("a" + std::to_string(s.pickbox)); });
  auto b = settings.subscribe([&](const AppSettings&) {
    calls.push_back("b");
    throw std::runtime_error("fallo del observador");
  });
  auto c = settings.subscribe([&](const AppSettings&) { calls.push_back("c"); });
  auto d = settings.subscribe([&](const AppSettings&) {
    calls.push_back("d");
    // An int is not a std::exception and has no message, so the store must catch it separately and
    // report a general text.
    throw 42;
  });
  auto e = settings.subscribe([&](const AppSettings&) { calls.push_back("e"); });
  settings.change({{"pickbox", 7}});
  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b", "c", "d", "e"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"fallo del observador", "excepción desconocida"}));

  calls.clear();
  // The value returned by subscribe is a function that ends that one subscription.
  a();
  c();
  settings.change({{"pickbox", 8}});
  // Throwing does not cost an observer its subscription: `b` and `d` are called again.
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "d", "e"}));
}

TEST_F(SettingsStoreTest, ObserverMayUnsubscribeAnotherWhileBeingCalled) {
  // Built without a file, so the store lives in memory and `lastWriteSucceeded` stays false.
  SettingsStore settings;
  std::vector<std::string> calls;
  // Declared before the first observer, whose lambda holds a reference to it, and filled in before
  // any change triggers the call.
  SettingsStore::Unsubscribe second;
  auto first = settings.subscribe([&](const AppSettings&) {
    calls.push_back("first");
    second();
  });
  second = settings.subscribe([&](const AppSettings&) { calls.push_back("second"); });
  settings.change({{"grid", true}});
  // An observer removed in the middle of a round is skipped in that same round, even though it was
  // subscribed when the round began.
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  EXPECT_FALSE(settings.lastWriteSucceeded());  // memory only
}

TEST_F(SettingsStoreTest, UnsubscribingAfterTheStoreIsGoneIsHarmless) {
  SettingsStore::Unsubscribe unsubscribe;
  {
    SettingsStore settings;
    unsubscribe = settings.subscribe([](const AppSettings&) {});
  }
  // The function outlives its store, so it must notice that the store is gone and do nothing; the
  // test passes by not crashing.
  unsubscribe();
}

TEST(SettingsPathTest, FollowsTheUserConfigurationFolder) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/ana", 1);
  ::setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
  EXPECT_EQ(defaultSettingsPath(), fs::path("/tmp/conf/tessaro/settings.v1.json"));
  ::setenv("XDG_CONFIG_HOME", "relativa", 1);  // not absolute: ignored
  EXPECT_EQ(defaultSettingsPath(), fs::path("/home/ana/.config/tessaro/settings.v1.json"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(defaultSettingsPath(), fs::path("/home/ana/.config/tessaro/settings.v1.json"));

  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tessaro
