/*
 * Keeps the drawing's entities rendered and grouped into chunks of a ChunkStore. place renders an
 * entity, caches it and assigns it to a chunk, unplace takes it out again, and both only mark
 * chunks as dirty; flush then rebuilds those. Document events drive this through onEvent, with a
 * full rebuild on load or strong growth and a restyle when layers or line types change. Highlights
 * and annotative entities at other scales are built from the same tables on request, in groups of
 * their own.
 */
#include "tessaro/view2d/scene.h"

#include <algorithm>
#include <cmath>

#include "tessaro/core/entity_ops.h"
#include "tessaro/core/text_case.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/view2d/entity_render.h"

namespace tessaro::view2d {

int groupOfChunk(long id) {
  if (id >= chunk_id::kPaperBase) return int(id - chunk_id::kPaperBase);
  if (id == chunk_id::kAnnotative) return group::kAnnotative;
  if (id == chunk_id::kHatchFront) return group::kHatchFront;
  if (id == chunk_id::kHatchBehind) return group::kHatchBehind;
  return group::kCells;
}

namespace {

// Upper-cased so that layout names compare without regard to case. No value means the entity
// belongs to no layout, that is, to model space.
std::optional<std::string> spaceKey(const Entity& e) {
  if (!e.layout()) return std::nullopt;
  return upperName(e.layout()->str());
}

std::optional<std::string> spaceKey(const std::optional<std::string>& layout) {
  if (!layout) return std::nullopt;
  return upperName(*layout);
}

// The types whose draw order against a hatch decides whether the hatch goes in front or behind.
bool coversOthers(EntityType t) {
  return t != EntityType::Hatch && t != EntityType::Text && t != EntityType::MText &&
         t != EntityType::XLine;
}

}  // namespace

Scene::Scene(Drawing& doc, render::ChunkStore& store, DisplayContext style)
    : doc_(doc), store_(store), style_(style) {
  // The style points into this object and must do so before the first render in rebuildAll.
  // Together with the captured this below, it ties the scene to its address.
  style_.doc = &doc_;
  style_.definition = &definition_;
  unsubscribe_ = doc.subscribe([this](const DocEvent& ev) { onEvent(ev); });
  rebuildAll();
}

// Without a subscription the scene shows the document as it was when built and does not follow
// later changes.
Scene::Scene(const Drawing& doc, render::ChunkStore& store, DisplayContext style, Static)
    : doc_(doc), store_(store), style_(style) {
  style_.doc = &doc_;
  style_.definition = &definition_;
  rebuildAll();
}

Scene::~Scene() {
  // The subscribed callback holds this, so it must not outlive the scene.
  if (unsubscribe_) unsubscribe_();
}

void Scene::rebuildAll() {
  cache_.clear();
  images_.clear();
  chunkOf_.clear();
  members_.clear();
  dirty_.clear();
  textIndex_.clear();
  textHeights_.clear();
  heights_.clear();
  paperTexts_.clear();
  viewports_.clear();
  for (int g : {group::kCells, group::kHatchBehind, group::kHatchFront, group::kAnnotative})
    store_.clearChunks(g);
  for (const auto& [name, g] : paperGroups_) store_.clearChunks(g);
  dropAnnotativeAtScale();
  highlightDirty_ = true;
  // The index has to be complete before the first place, because placing a hatch looks up its
  // neighbours there.
  index_.rebuild(doc_);

  const std::vector<EntityPtr> all = doc_.entities();
  // The grid covers the centres, not the full bounds, because cellOf assigns an entity by its
  // centre.
  Bounds centres;
  for (const EntityPtr& e : all) {
    const Bounds b = index_.boundsOf(e->handle);
    if (!b.empty()) geom::extend(centres, Point2{(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2});
  }
  grid_ = SceneGrid{};
  if (!centres.empty()) {
    // Cells per side, for about kEntitiesPerCell entities in each cell if they were spread evenly.
    // Four times that number gives n = 2, so four cells.
    grid_.n = std::max(1, int(std::ceil(std::sqrt(double(all.size()) / kEntitiesPerCell))));
    grid_.minX = centres.minX;
    grid_.minY = centres.minY;
    // Cells are square, sized by the longer side. The tiny minimum keeps the size above zero when
    // all centres coincide.
    grid_.cell =
        std::max({centres.maxX - centres.minX, centres.maxY - centres.minY, 1e-9}) / grid_.n;
  }
  countAtRebuild_ = all.size();
  for (const EntityPtr& e : all) place(*e);
  flush();
}

void Scene::markAllDirty() {
  for (const auto& [id, m] : members_) dirty_.insert(id);
}

void Scene::restyleAll() {
  // Every entity is rendered and placed again; the spatial index and the grid stay. The
  // chunks of the old placement are flushed too, so those left empty are deleted.
  dropAnnotativeAtScale();
  // Reads members_, so it has to come before that table is cleared.
  markAllDirty();
  cache_.clear();
  images_.clear();
  chunkOf_.clear();
  members_.clear();
  textIndex_.clear();
  textHeights_.clear();
  heights_.clear();
  paperTexts_.clear();
  viewports_.clear();
  doc_.forEachEntity([&](const EntityPtr& e) { place(*e); });
  highlightDirty_ = true;
  flush();
  if (onChanged_) onChanged_();
}

void Scene::setBackground(std::uint32_t rgb) {
  if (style_.background == rgb) return;
  style_.background = rgb;
  restyleAll();
}

void Scene::setLineweightDisplay(bool on) {
  if (style_.lwDisplay == on) return;
  style_.lwDisplay = on;
  restyleAll();
}

void Scene::setPaperShown(bool on) {
  if (paperShown_ == on) return;
  paperShown_ = on;
  // On a white canvas the sheet's colours are the canvas's own.
  if (style_.background != kLightCanvas) restyleAll();
}

void Scene::setDefinition(std::map<Handle, std::string> states) {
  // style_.definition points at this member, so the new states reach the renderer without further
  // wiring.
  definition_ = std::move(states);
  restyleAll();
}

long Scene::cellOf(const Bounds& b) const {
  const double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
  const auto clampCell = [&](double f) {
    // Entities added after the grid was laid out may lie outside it, so they go to the nearest
    // border cell. With n = 4, cells of 10 and origin 0, a centre at (15, 25) is in column 1, row
    // 2, which is cell 9.
    return long(std::clamp(std::floor(f), 0.0, double(grid_.n - 1)));
  };
  return clampCell((cy - grid_.minY) / grid_.cell) * grid_.n +
         clampCell((cx - grid_.minX) / grid_.cell);
}

// True only if at least one covering entity of the same space meets the bounds and all such
// entities are drawn before the hatch. One at the same key or later puts it behind, and so does
// having no neighbour.
bool Scene::hatchInFront(const Entity& hatch, const Bounds& b) const {
  const double key = doc_.drawKey(hatch.handle);
  bool any = false;
  for (const Handle& h : index_.queryBounded(b)) {
    if (h == hatch.handle) continue;
    const EntityPtr other = doc_.entity(h);
    if (!other || !coversOthers(other->type()) || other->layout() != hatch.layout()) continue;
    if (doc_.drawKey(h) >= key) return false;
    any = true;
  }
  return any;
}

// Numbers are given in order of first use. rebuildAll keeps the table, so a layout has the same
// group for the life of the scene.
int Scene::paperGroupFor(const std::string& key) {
  auto it = paperGroups_.find(key);
  if (it != paperGroups_.end()) return it->second;
  const int g = group::kFirstPaper + int(paperGroups_.size());
  paperGroups_.emplace(key, g);
  return g;
}

void Scene::place(const Entity& e) {
  DisplayContext ctx = style_;
  ctx.paper = e.layout().has_value() || paperShown_;
  std::optional<RenderedEntity> r = renderEntity(ctx, e);
  // An entity that renders to nothing enters no table, and unplace later returns at once for it.
  if (!r) return;
  const Handle& h = e.handle;
  const bool hasTexts = !r->texts.empty();
  // Taken now, because the rendering is moved into the cache on the next line.
  const double textHeight = hasTexts ? r->maxTextHeight() : 0;
  cache_.insert_or_assign(h, std::move(*r));
  if (e.is<Image>()) images_.insert(h);
  const Bounds b = index_.boundsOf(h);
  long id;
  if (e.layout()) {
    const std::string key = *spaceKey(e);
    id = chunk_id::kPaperBase + paperGroupFor(key);
    if (hasTexts) paperTexts_[key].insert(h);
    // Viewports without a positive size and scale have nothing to show and are left out.
    if (const Viewport* vp = e.as<Viewport>(); vp && vp->w > 0 && vp->h > 0 && vp->scale > 0)
      viewports_[key].insert(h);
  } else {
    if (hasTexts) {
      textIndex_.insert(h, b);
      textHeights_[h] = textHeight;
      heights_.insert(textHeight);
    }
    // Without bounds there is no cell to choose. The entity stays in cache_ without a chunk, which
    // is how xlines() can still find infinite lines.
    if (b.empty()) return;
    // Tested before the hatch case, so an annotative hatch goes with the annotative entities and
    // is left out when they are drawn at another scale.
    if (e.anno())
      id = chunk_id::kAnnotative;
    else if (e.is<Hatch>())
      id = hatchInFront(e, b) ? chunk_id::kHatchFront : chunk_id::kHatchBehind;
    else
      id = cellOf(b);
  }
  chunkOf_[h] = id;
  members_[id].insert(h);
  dirty_.insert(id);
}

void Scene::unplace(const Handle& h) {
  // Presence in cache_ is the sign that the entity was placed.
  if (cache_.erase(h) == 0) return;
  images_.erase(h);
  textIndex_.remove(h);
  if (auto it = textHeights_.find(h); it != textHeights_.end()) {
    // Erasing by iterator removes one occurrence and leaves equal heights of other texts.
    heights_.erase(heights_.find(it->second));
    textHeights_.erase(it);
  }
  for (auto& [layout, set] : paperTexts_) set.erase(h);
  for (auto& [layout, set] : viewports_) set.erase(h);
  if (auto it = chunkOf_.find(h); it != chunkOf_.end()) {
    members_[it->second].erase(h);
    // The chunk still holds the old segments until flush rebuilds it.
    dirty_.insert(it->second);
    chunkOf_.erase(it);
  }
}

void Scene::flush() {
  lastFlushed_.assign(dirty_.begin(), dirty_.end());
  for (long id : dirty_) {
    auto it = members_.find(id);
    const int g = groupOfChunk(id);
    // A chunk that lost its last member is removed from the store, and its empty set is dropped.
    if (it == members_.end() || it->second.empty()) {
      if (it != members_.end()) members_.erase(it);
      store_.setChunk(id, nullptr, g);
      continue;
    }
    // The order of segments within a chunk follows the draw order, which the member set does not
    // keep.
    const std::vector<Handle> ordered =
        doc_.sortByDrawOrder(std::vector<Handle>(it->second.begin(), it->second.end()));
    render::SegmentBatch batch;
    std::size_t n = 0;
    // Counting first lets the batch reserve its space once.
    for (const Handle& h : ordered) n += cache_.at(h).segmentCount();
    batch.reserve(n);
    for (const Handle& h : ordered) cache_.at(h).appendTo(batch);
    store_.setChunk(id, std::make_shared<const render::Chunk>(render::makeChunk(batch)), g);
  }
  dirty_.clear();
}

// Moves hatches between the front and behind chunks after something near them changed. Hatches in
// a layout or with annotative scaling have no such split and are passed over.
void Scene::recheckHatches(const std::vector<Bounds>& areas) {
  std::unordered_set<Handle> seen;
  for (const Bounds& area : areas)
    for (const Handle& h : index_.queryBounded(area)) {
      // Areas often overlap, and each hatch needs only one check.
      if (!seen.insert(h).second) continue;
      const EntityPtr e = doc_.entity(h);
      if (!e || !e->is<Hatch>() || e->layout() || e->anno()) continue;
      auto it = chunkOf_.find(h);
      if (it == chunkOf_.end()) continue;
      const long wanted =
          hatchInFront(*e, index_.boundsOf(h)) ? chunk_id::kHatchFront : chunk_id::kHatchBehind;
      if (it->second == wanted) continue;
      // place does not clear an old assignment, so without this the hatch would stay a member of
      // both chunks.
      unplace(h);
      place(*e);
    }
}

void Scene::onEvent(const DocEvent& ev) {
  if (!highlight_.empty()) highlightDirty_ = true;
  // Any change may affect the annotative entities, so their renderings at other scales are
  // discarded and made again on request.
  dropAnnotativeAtScale();
  if (ev.reason == DocReason::Load) {
    rebuildAll();
    if (onLoad_) onLoad_();
    if (onChanged_) onChanged_();
    return;
  }
  bool restyle = false;
  std::vector<Bounds> areas;
  for (const Change& c : ev.changes) {
    switch (c.kind()) {
      case ChangeKind::Entity: {
        const Handle& h = c.handle();
        const Entity* before = c.beforeRaw<Entity>();
        const Entity* after = c.afterRaw<Entity>();
        const bool hatch = (before && before->is<Hatch>()) || (after && after->is<Hatch>());
        // Bounds are noted before and after the update, because hatches at the old position can be
        // affected as well as those at the new one.
        if (!hatch) areas.push_back(index_.boundsOf(h));
        // The index comes first, since place reads the new bounds from it.
        index_.update(h, after);
        unplace(h);
        if (after) place(*after);
        if (!hatch) areas.push_back(index_.boundsOf(h));
        break;
      }
      case ChangeKind::Order: {
        const Handle& h = c.handle();
        if (EntityPtr e = doc_.entity(h)) {
          unplace(h);
          place(*e);
          if (!e->is<Hatch>()) areas.push_back(index_.boundsOf(h));
        }
        break;
      }
      case ChangeKind::Layer:
      case ChangeKind::Linetype:
        restyle = true;
        break;
      case ChangeKind::Header: {
        const Header* b = c.beforeRaw<Header>();
        const Header* a = c.afterRaw<Header>();
        // Only these header values lead to a restyle; other header changes leave the chunks as
        // they are.
        if (!a || !b || a->ltscale != b->ltscale || a->imageFrame != b->imageFrame ||
            a->xclipFrame != b->xclipFrame)
          restyle = true;
        break;
      }
      default:
        break;
    }
  }
  // Run after the loop, when the index holds all changes of the event and the neighbours of a
  // hatch are settled.
  recheckHatches(areas);
  if (restyle) {
    restyleAll();
    return;
  }
  // The grid was sized for the earlier count, so it is laid out anew once the drawing passes twice
  // that count, but not below 20000. From 3000 entities the limit is 20000, from 15000 it is
  // 30000.
  if (doc_.entityCount() > std::max<std::size_t>(2 * countAtRebuild_, 20000))
    rebuildAll();
  else
    flush();
  if (onChanged_) onChanged_();
}

void Scene::setHighlight(std::vector<Handle> handles, Rgba rgba) {
  highlight_ = std::move(handles);
  highlightSet_ = std::unordered_set<Handle>(highlight_.begin(), highlight_.end());
  highlightRgba_ = rgba;
  // Nothing is built here; the chunks follow at the next flushHighlight, so several changes in
  // between cost one build.
  highlightDirty_ = true;
  if (onChanged_) onChanged_();
}

void Scene::flushHighlight() {
  if (!highlightDirty_) return;
  highlightDirty_ = false;
  store_.clearChunks(group::kHighlight);
  render::SegmentBatch batch;
  long key = 0;
  std::size_t inChunk = 0;
  // Stores the collected segments under the next key and starts afresh. An empty batch takes no
  // key.
  const auto emit = [&] {
    if (!batch.empty())
      store_.setChunk(key++, std::make_shared<const render::Chunk>(render::makeChunk(batch)),
                      group::kHighlight);
    batch.clear();
    inChunk = 0;
  };
  for (const Handle& h : doc_.sortByDrawOrder(highlight_)) {
    auto it = cache_.find(h);
    // Handles of deleted or unrendered entities are skipped.
    if (it == cache_.end()) continue;
    it->second.appendHighlighted(batch, highlightRgba_);
    // Splitting keeps a large selection from ending up in a single chunk.
    if (++inChunk == kHighlightPerChunk) emit();
  }
  emit();
}

const RenderedEntity* Scene::rendered(const Handle& h) const {
  auto it = cache_.find(h);
  return it == cache_.end() ? nullptr : &it->second;
}

std::optional<long> Scene::chunkOf(const Handle& h) const {
  auto it = chunkOf_.find(h);
  if (it == chunkOf_.end()) return std::nullopt;
  return it->second;
}

// Without a layout, the images of model space are returned. Hidden ones are left out, the rest
// come in draw order.
std::vector<Handle> Scene::images(const std::optional<std::string>& layout) const {
  const std::optional<std::string> key = spaceKey(layout);
  std::vector<Handle> out;
  for (const Handle& h : images_) {
    const EntityPtr e = doc_.entity(h);
    if (!e || e->get<Image>().hidden.value_or(false)) continue;
    if (spaceKey(*e) == key) out.push_back(h);
  }
  return doc_.sortByDrawOrder(std::move(out));
}

std::vector<Handle> Scene::xlines() const {
  std::vector<Handle> out;
  for (const Handle& h : index_.unbounded()) {
    if (!cache_.count(h)) continue;
    const EntityPtr e = doc_.entity(h);
    if (e && e->is<XLine>() && !e->layout()) out.push_back(h);
  }
  return doc_.sortByDrawOrder(std::move(out));
}

std::vector<Handle> Scene::textsIn(const Bounds& box) const {
  return textIndex_.queryBounded(box);
}

std::vector<Handle> Scene::paperTexts(const std::string& layout) const {
  auto it = paperTexts_.find(upperName(layout));
  if (it == paperTexts_.end()) return {};
  return doc_.sortByDrawOrder(std::vector<Handle>(it->second.begin(), it->second.end()));
}

std::vector<EntityPtr> Scene::viewports(const std::string& layout) const {
  std::vector<EntityPtr> out;
  auto it = viewports_.find(upperName(layout));
  if (it == viewports_.end()) return out;
  for (const Handle& h :
       doc_.sortByDrawOrder(std::vector<Handle>(it->second.begin(), it->second.end())))
    if (EntityPtr e = doc_.entity(h)) out.push_back(std::move(e));
  return out;
}

std::optional<int> Scene::paperGroup(const std::string& layout) const {
  auto it = paperGroups_.find(upperName(layout));
  if (it == paperGroups_.end()) return std::nullopt;
  return it->second;
}

// Counts only entities that are in cache_, so those that render to nothing do not widen the
// result. It is empty if none qualify.
Bounds Scene::extents(const std::optional<std::string>& layout) const {
  const std::optional<std::string> key = spaceKey(layout);
  Bounds out;
  for (const auto& [h, r] : cache_) {
    const EntityPtr e = doc_.entity(h);
    if (!e || spaceKey(*e) != key) continue;
    geom::extend(out, index_.boundsOf(h));
  }
  return out;
}

bool Scene::hasAnnotative() const {
  return doc_.usesAnnotationScaling();
}

void Scene::dropAnnotativeAtScale() {
  // The groups are cleared before the records go, as these hold the only note of the group
  // numbers.
  for (const AnnotativeAtScale& a : annoAtScale_) store_.clearChunks(a.group);
  annoAtScale_.clear();
}

// Builds the model-space annotative entities as they look at scale n, once for each scale. The
// reference holds at most until dropAnnotativeAtScale runs, which each document event triggers.
const AnnotativeAtScale& Scene::annotativeAt(double n) {
  for (const AnnotativeAtScale& a : annoAtScale_)
    if (a.scale == n) return a;
  AnnotativeAtScale out;
  out.scale = n;
  // Numbers run -1, -2 and so on, away from the paper groups, which count upwards. They start
  // again after a drop.
  out.group = -1 - int(annoAtScale_.size());
  DisplayContext ctx = style_;
  ctx.paper = paperShown_;
  render::SegmentBatch batch;
  std::vector<Handle> handles;
  if (auto it = members_.find(chunk_id::kAnnotative); it != members_.end())
    handles.assign(it->second.begin(), it->second.end());
  for (const Handle& h : doc_.sortByDrawOrder(std::move(handles))) {
    const EntityPtr e = doc_.entity(h);
    if (!e) continue;
    const Entity rescaled = rescaleAnnotative(*e, n);
    std::optional<RenderedEntity> r = renderEntity(ctx, rescaled);
    if (!r) continue;
    out.handles.insert(h);
    r->appendTo(batch);
    if (!r->texts.empty())
      out.texts.push_back({h, geom::entityBounds(rescaled), std::move(r->texts)});
  }
  if (!batch.empty())
    store_.setChunk(0, std::make_shared<const render::Chunk>(render::makeChunk(batch)), out.group);
  annoAtScale_.push_back(std::move(out));
  return annoAtScale_.back();
}

}  // namespace tessaro::view2d
