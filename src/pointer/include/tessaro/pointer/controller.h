// The pointer controller: turns pointer and key input over the 2D view into InputEvents for
// the command engine (snapped and constrained points, picks, window selections, grip edits)
// and builds the overlay that shows it. Screen coordinates are device pixels of the view
// (y down); the camera maps them to the world.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/line-renderer/camera.h"
#include "tessaro/pointer/candidates.h"
#include "tessaro/pointer/double_click.h"
#include "tessaro/pointer/grip_menu.h"
#include "tessaro/pointer/grips.h"
#include "tessaro/pointer/overlay.h"
#include "tessaro/pointer/snap.h"
#include "tessaro/pointer/tracking.h"

namespace tessaro::pointer {

// The drafting settings the pointer reads (the application's settings record holds them).
struct PointerSettings {
  bool osnap = true;
  std::vector<std::string> osnapModes{"end", "mid", "cen", "nod", "qua", "ins", "int", "per"};
  bool ortho = false;
  bool polar = true;
  double polarIncrement = 15;  // degrees
  bool otrack = true;
  bool grid = false;
  bool gridSnap = false;
  double gridSpacing = 10;
  bool dyn = true;
  bool ducs = false;
  double cursorSize = 30;  // px
  double pickbox = 5;      // px
  double aperture = 10;    // px
  bool darkBackground = true;
};

enum class Button { Left, Right, Middle };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;  // Ctrl or Meta
};

enum class Key { F3, F6, F7, F8, F9, F10, F11, F12, Escape, Delete, GroupToggle };

struct PointerState {
  Point2 raw;    // the cursor in world coordinates
  Point2 point;  // snapped or constrained
  std::optional<SnapHit> snap;
  std::optional<double> polarAngle;  // radians
  std::optional<Handle> hover;
  std::optional<Grip> hoverGrip;
  struct WindowStart {
    Point2 world;
    Point2 screen;
  };
  std::optional<WindowStart> windowStart;
  bool panning = false;
  std::optional<SnapKind> override;
  std::vector<Point2> tracked;
  std::optional<TrackResult> track;
  std::string tooltip;
  bool gripMenuOpen = false;
};

class PointerController {
 public:
  // Milliseconds a snap point must stay under the cursor to be acquired for tracking, and
  // a menu grip hovered before its menu opens.
  static constexpr double kAcquireMs = 400;
  static constexpr double kGripMenuMs = 450;
  static constexpr std::size_t kMaxSnapCandidates = 200;
  static constexpr std::size_t kMaxGripSelection = 100;
  static constexpr std::size_t kMaxPreviewTransformed = 3000;

  PointerController(CommandEngine& engine, Drawing& doc, Scheduler& scheduler,
                    std::shared_ptr<const CandidateSource> candidates);
  ~PointerController();
  PointerController(const PointerController&) = delete;
  PointerController& operator=(const PointerController&) = delete;

  void setCamera(const render::Camera& camera);
  const render::Camera& camera() const { return camera_; }
  void setSettings(PointerSettings settings);
  const PointerSettings& settings() const { return settings_; }
  // Called after a function key changed a setting.
  std::function<void(const PointerSettings&)> onSettingsChanged;
  // Runs grip editing; the default starts the grip editing command on the engine, or the
  // parameter grip's command for a dynamic block's grip (index from kFirstParamGrip on).
  std::function<void(const Grip&, const std::vector<Handle>& selection)> onGrip;
  // Double click with no command running: the editor to start on the entity under the
  // cursor (its one-shot command is doubleClickCommand(kind)) or the empty-space action.
  // Entities without an editor give no call.
  std::function<void(const DoubleClickAction&)> onDoubleClick;
  // Middle button drags: screen pixels moved since the last call.
  std::function<void(double dx, double dy)> onPan;
  // A timer changed what is shown (a point acquired for tracking, the grip menu opened).
  std::function<void()> onRedraw;

  void move(double sx, double sy, Modifiers mods = {});
  void press(Button button, double sx, double sy, Modifiers mods = {});
  void release(Button button, double sx, double sy, Modifiers mods = {});
  void doubleClick(double sx, double sy, Modifiers mods = {});
  // True when the key was handled.
  bool key(Key key, Modifiers mods = {});
  // Text typed at the command line before it goes to the engine: true when it was a one-shot
  // snap abbreviation taken here (a geometric request must be open).
  bool typed(const std::string& text);
  // Recomputes the cursor (after a view, request or setting change).
  void refresh();

  const PointerState& state() const { return state_; }
  // The entries of the open grip menu (empty when it is closed); it opens at the hovered
  // grip's screen point.
  std::vector<GripMenuItem> gripMenuItems() const;
  // Runs an entry of the hovered grip's menu on the grip and closes the menu.
  void chooseGripAction(GripAction action);
  void closeGripMenu() { state_.gripMenuOpen = false; }
  // The grips shown (selection of 1 to 100 entities, no command running), dynamic block
  // parameter grips included.
  std::vector<Grip> shownGrips() const;
  Overlay overlay() const;
  // World units per device pixel.
  double pxToWorld() const { return 1 / camera_.scale; }

 private:
  bool geometricRequest() const;
  bool noCommand() const;
  std::optional<Point2> base() const;
  // Visible, in the space being edited.
  bool shownHere(const Entity& e) const;
  // Also editable (not on a locked layer).
  bool passes(const Entity& e) const;
  std::vector<std::pair<Grip, Rgba>> colouredGrips() const;
  std::vector<const Entity*> snapCandidates(std::vector<EntityPtr>& keep) const;
  void recompute();
  void scheduleAcquire();
  void finishWindow(Point2 endWorld, Modifiers mods);
  void toggleSetting(bool PointerSettings::*field, const char* name);
  void send(const InputEvent& ev);

  CommandEngine& engine_;
  Drawing& doc_;
  Scheduler& scheduler_;
  std::shared_ptr<const CandidateSource> candidates_;
  render::Camera camera_;
  PointerSettings settings_;
  SnapModes modes_;
  PointerState state_;
  Point2 screen_{0, 0};
  Modifiers mods_;
  std::optional<Point2> panFrom_;
  std::optional<Point2> acquireCandidate_;
  std::optional<Scheduler::TimerId> acquireTimer_;
  std::optional<Scheduler::TimerId> menuTimer_;
  std::optional<std::uint64_t> requestId_;
  bool inCallback_ = false;
  std::function<void()> unsubscribe_;
};

}  // namespace tessaro::pointer
