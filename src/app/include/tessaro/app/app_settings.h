// The user's persisted preferences: one record that every part of the program reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaro {

struct DockWidth {
  int left = 320;
  int right = 560;
  bool operator==(const DockWidth&) const = default;
};

struct AppSettings {
  // Drafting aids.
  bool ortho = false;
  bool polar = true;
  double polarIncrement = 15;  // degrees
  bool osnap = true;
  std::vector<std::string> osnapModes = {"end", "mid", "cen", "nod", "qua", "ins", "int", "per"};
  bool grid = false;
  bool gridSnap = false;
  double gridSpacing = 10;
  std::string ucsIcon = "origin";  // origin, corner, off
  bool ucsFollow = false;
  bool lwDisplay = true;
  bool otrack = true;
  bool dyn = true;
  bool ducs = true;
  int cursorSize = 30;  // pixels, 5-2000
  int pickbox = 5;      // 1-30
  int aperture = 10;    // 2-50

  // Commands and files.
  std::string aliasProfile = "es";                 // es, en
  std::map<std::string, std::string> userAliases;  // alias -> command name
  int autosaveMinutes = 0;                         // 0-120, 0 = off
  bool backup = true;
  std::string odaPath;
  std::string dwgVersion = "ACAD2018";
  bool checkUpdates = true;
  std::int64_t lastUpdateCheck = 0;  // ms since the epoch
  std::string errorReports = "ask";  // ask, never

  // Interface.
  std::string theme = "dark";
  std::string canvasBg = "auto";
  int uiScale = 100;  // percent, 100-200
  bool firstRunDone = false;
  std::vector<std::string> tutorialDone;
  std::string language = "es";
  std::vector<std::string> blockFavorites;
  std::vector<std::string> blockRecents;
  std::vector<std::string> fontFavorites;
  std::vector<std::string> fontRecents;
  std::vector<std::string> layerFavorites;
  nlohmann::json palettes = nlohmann::json::object();
  DockWidth dockWidth;
  nlohmann::json floatPos = nlohmann::json::object();
  std::string uiProfile = "2d";
  nlohmann::json uiLayouts = nlohmann::json::object();
  nlohmann::json userProfiles = nlohmann::json::array();
  std::string accent = "naranja";
  std::string visualStyle = "shadedEdges";
  bool assistant = true;
  bool relationIcons = true;
  bool autoRelations = false;
  bool drawingGuide = false;

  // AI assistant. Each provider's "apiKey" (absent = no key) is a secret: it may be held
  // here while the program runs but is never written to the settings file.
  nlohmann::json aiProviders = defaultAiProviders();
  std::string aiEffort = "medium";  // low, medium, high
  bool aiQuestionnaire = true;
  int aiMaxRounds = 60;
  bool aiPrivacySeen = false;

  // Keys owned by other modules (customPens, importedPens, macros, lispStartup,
  // pluginStartup, ...) and keys this version does not know: absent until first set, kept
  // as they are.
  nlohmann::json extra = nlohmann::json::object();

  static nlohmann::json defaultAiProviders();
  bool operator==(const AppSettings&) const = default;
};

// The record as stored: every key, without secrets.
nlohmann::json settingsToJson(const AppSettings& settings);

// Merges the keys of `partial` into `base`. A key whose value has the wrong type is ignored.
AppSettings mergeSettings(AppSettings base, const nlohmann::json& partial);

// The record read from a stored object: the defaults with the stored keys merged over them,
// and the migrations of older records applied. Anything but an object gives the defaults.
AppSettings settingsFromStored(const nlohmann::json& stored);

// The numbers entered in the options dialog, rounded and clamped to their ranges.
AppSettings clampOptionRanges(AppSettings settings);
int clampOption(double value, int low, int high);

}  // namespace tessaro
