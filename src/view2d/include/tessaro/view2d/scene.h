// The 2D scene: every visible entity rendered once into a cache and packed into renderer
// chunks, kept current from the drawing's events. Model-space entities go to the cells of a
// grid fixed at the last full rebuild (about 3,000 per cell), hatches behind or in front of
// the rest and annotative entities to chunks of their own, paper-space entities to one chunk
// per layout; the highlight is packed apart so selecting never re-packs the scene.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/line-renderer/chunk.h"
#include "tessaro/view2d/rendered_entity.h"
#include "tessaro/view2d/spatial_index.h"

namespace tessaro::view2d {

namespace chunk_id {
inline constexpr long kHatchBehind = 1'000'000;
inline constexpr long kHatchFront = 2'000'000;
inline constexpr long kAnnotative = 2'500'000;
inline constexpr long kPaperBase = 3'000'000;
}  // namespace chunk_id

namespace group {
inline constexpr int kCells = 0;
inline constexpr int kHighlight = 1;
inline constexpr int kHatchBehind = 2;
inline constexpr int kHatchFront = 3;
inline constexpr int kAnnotative = 4;
inline constexpr int kFirstPaper = 10;
}  // namespace group

// The renderer group of a chunk id.
int groupOfChunk(long id);

struct SceneGrid {
  double minX = 0, minY = 0, cell = 1;
  int n = 1;
};

// The annotative entities rescaled to another annotation scale (a viewport at 1:N while the
// drawing's annotation scale is another): one chunk in a group of its own, and the texts.
struct AnnotativeAtScale {
  struct Texts {
    Handle handle;
    Bounds bounds;
    std::vector<Entity> texts;
  };
  double scale = 1;
  int group = 0;  // negative: -1, -2, … in order of first use
  std::unordered_set<Handle> handles;
  std::vector<Texts> texts;  // in draw order
};

inline constexpr std::size_t kEntitiesPerCell = 3000;
inline constexpr std::size_t kHighlightPerChunk = 20000;

class Scene {
 public:
  // Subscribes to the drawing and builds the scene into `store`.
  Scene(Drawing& doc, render::ChunkStore& store, DisplayContext style = {});
  // A scene built once that does not follow the drawing (snapshots).
  struct Static {};
  Scene(const Drawing& doc, render::ChunkStore& store, DisplayContext style, Static);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Called after every change of the scene (the view requests a frame).
  void setOnChanged(std::function<void()> fn) { onChanged_ = std::move(fn); }
  // Called after the rebuild that follows a load (before the change callback).
  void setOnLoad(std::function<void()> fn) { onLoad_ = std::move(fn); }

  void rebuildAll();
  void restyleAll();
  void setBackground(std::uint32_t rgb);
  void setLineweightDisplay(bool on);
  void setDefinition(std::map<Handle, std::string> states);
  // While a layout is shown, model-space entities are coloured for the white sheet.
  void setPaperShown(bool on);
  bool paperShown() const { return paperShown_; }
  const DisplayContext& style() const { return style_; }
  bool darkBackground() const { return style_.dark(); }

  void setHighlight(std::vector<Handle> handles, Rgba rgba);
  const std::unordered_set<Handle>& highlighted() const { return highlightSet_; }
  Rgba highlightColor() const { return highlightRgba_; }
  // Packs the highlight chunks when they changed.
  void flushHighlight();

  const RenderedEntity* rendered(const Handle& h) const;
  const SpatialIndex& index() const { return index_; }
  const SceneGrid& grid() const { return grid_; }
  std::optional<long> chunkOf(const Handle& h) const;
  // The chunk ids packed by the last flush (in order).
  const std::vector<long>& lastFlushed() const { return lastFlushed_; }

  // Visible IMAGE entities of a space (nullopt = model), in draw order.
  std::vector<Handle> images(const std::optional<std::string>& layout = std::nullopt) const;
  // Visible construction lines of the model space.
  std::vector<Handle> xlines() const;
  // Model-space entities with texts whose bounds meet the box, and their largest height.
  std::vector<Handle> textsIn(const Bounds& box) const;
  double maxTextHeight() const { return heights_.empty() ? 0 : *heights_.rbegin(); }
  // Paper-space entities with texts of a layout.
  std::vector<Handle> paperTexts(const std::string& layout) const;
  // The visible VIEWPORT entities of a layout in draw order (those with a positive size and
  // scale).
  std::vector<EntityPtr> viewports(const std::string& layout) const;
  // The renderer group of a layout's paper-space chunk (none before its first entity).
  std::optional<int> paperGroup(const std::string& layout) const;

  // Whether the drawing has annotative model-space entities.
  bool hasAnnotative() const;
  // The annotative entities rescaled to annotation scale `n` (built on first use; dropped on
  // every drawing event and restyle).
  const AnnotativeAtScale& annotativeAt(double n);

  // The bounds of the visible entities of a space (nullopt = model).
  Bounds extents(const std::optional<std::string>& layout = std::nullopt) const;

 private:
  void onEvent(const DocEvent& ev);
  void place(const Entity& e);
  void unplace(const Handle& h);
  void flush();
  void markAllDirty();
  long cellOf(const Bounds& b) const;
  bool hatchInFront(const Entity& hatch, const Bounds& b) const;
  void recheckHatches(const std::vector<Bounds>& areas);
  int paperGroupFor(const std::string& layout);
  void dropAnnotativeAtScale();

  const Drawing& doc_;
  render::ChunkStore& store_;
  DisplayContext style_;
  std::map<Handle, std::string> definition_;
  std::function<void()> unsubscribe_;
  std::function<void()> onChanged_;
  std::function<void()> onLoad_;

  SpatialIndex index_;
  std::unordered_map<Handle, RenderedEntity> cache_;
  std::unordered_map<Handle, long> chunkOf_;
  std::unordered_map<long, std::unordered_set<Handle>> members_;
  std::set<long> dirty_;
  std::vector<long> lastFlushed_;
  SceneGrid grid_;
  std::size_t countAtRebuild_ = 0;

  std::unordered_set<Handle> images_;
  SpatialIndex textIndex_;
  std::unordered_map<Handle, double> textHeights_;
  std::multiset<double> heights_;                       // of textHeights_, for the largest
  std::map<std::string, std::set<Handle>> paperTexts_;  // by upper-cased layout name
  std::map<std::string, std::set<Handle>> viewports_;   // by upper-cased layout name
  std::map<std::string, int> paperGroups_;              // by upper-cased layout name
  bool paperShown_ = false;
  std::deque<AnnotativeAtScale> annoAtScale_;  // references stay valid as it grows

  std::vector<Handle> highlight_;
  std::unordered_set<Handle> highlightSet_;
  Rgba highlightRgba_{79, 163, 255, 255};
  bool highlightDirty_ = false;
  std::size_t highlightChunks_ = 0;
};

}  // namespace tessaro::view2d
