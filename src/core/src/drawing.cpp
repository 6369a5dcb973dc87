/*
 * Keeps a drawing's content (entity slots, name tables, header, undo and redo stacks) and changes
 * it through lists of before and after records. run() lets a callback edit through a Transaction,
 * files the resulting changes for undo according to its mode and then tells the listeners. undo()
 * and redo() play the same lists backwards or forwards through applyChanges(). load() and
 * restoreState() replace the content as a whole. Name lookups use upper-cased keys, and the
 * effective-property queries fill caches that layer and linetype changes clear.
 */
#include "tessaro/core/drawing.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "drawing_impl.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/linetype.h"
#include "text_util.h"

namespace tessaro {

TESSARO_TRANSLATIONS(coreDrawing, {
                                      {"No se puede cambiar de dibujo con un comando a medias.",
                                       "Cannot switch drawings while a command is in progress."},
                                      {"Error interno: {message}", "Internal error: {message}"},
                                  });

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool isDimensionWithAssoc(const EntityPtr& e) {
  if (!e) return false;
  const Dimension* d = e->as<Dimension>();
  return d && d->assoc && !d->assoc->empty();
}

// Keeps the associated set in step with the stored record. A null after, meaning the entity was
// removed, takes the handle out, and so does a dimension that lost its associations.
void addAssociated(DrawingContent& c, const Handle& h, const EntityPtr& after) {
  if (isDimensionWithAssoc(after))
    c.associated.insert(h);
  else if (!c.associated.empty())
    c.associated.erase(h);
}

// Puts the record whose key is firstKey ahead of the rest, which follow in Spanish collation.
// firstKey must already be upper-cased; an empty one pins nothing. The stable sort keeps the
// table's order for names that collate as equal.
template <class T>
std::vector<std::shared_ptr<const T>> sortedByName(const NamedTable<T>& table,
                                                   std::string_view firstKey) {
  std::vector<std::shared_ptr<const T>> v = table.values();
  std::stable_sort(v.begin(), v.end(), [&](const auto& a, const auto& b) {
    const bool fa = !firstKey.empty() && upperName(a->name) == firstKey;
    const bool fb = !firstKey.empty() && upperName(b->name) == firstKey;
    if (fa != fb) return fa;
    return compareSpanish(a->name, b->name) < 0;
  });
  return v;
}

void defaultInternalError(const std::string& message) {
  std::cerr << t("Error interno: {message}", {{"message", message}}) << std::endl;
}

}  // namespace

// The starting point for new, loaded and empty drawings. Literal keys are written upper-cased
// because lookups go through upperName(): the style "Standard" is found only under "STANDARD".
DrawingContent freshContent() {
  DrawingContent c;
  c.layers.set("0", std::make_shared<const Layer>(newLayer("0")));
  for (const auto& lt : builtinLinetypes()) c.linetypes.set(upperName(lt->name), lt);
  c.textStyles.set("STANDARD", standardTextStyle());
  c.dimStyles.set("ISO-25", iso25DimStyle());
  c.header = std::make_shared<const Header>();
  return c;
}

// ---- DrawingState ---------------------------------------------------------------------------

DrawingState::DrawingState() : d_(std::make_unique<Data>()) {}
DrawingState::DrawingState(const DrawingState& o) : d_(std::make_unique<Data>(*o.d_)) {}
DrawingState::DrawingState(DrawingState&& o) noexcept = default;
DrawingState& DrawingState::operator=(const DrawingState& o) {
  if (this != &o) d_ = std::make_unique<Data>(*o.d_);
  return *this;
}
DrawingState& DrawingState::operator=(DrawingState&& o) noexcept = default;
DrawingState::~DrawingState() = default;

// ---- Drawing ------------------------------------------------------------------------------------

Drawing::Drawing() : d_(std::make_unique<Impl>()) {
  d_->c = freshContent();
  d_->internalError = defaultInternalError;
}

Drawing::~Drawing() = default;

EntityPtr Drawing::entity(const Handle& handle) const {
  const auto* s = d_->c.store.find(handle);
  // A slot can outlive its entity, since removal empties it but leaves its draw key, so a slot
  // that is found may still yield null.
  return s ? s->entity : nullptr;
}

std::size_t Drawing::entityCount() const {
  return d_->c.store.liveCount();
}

std::vector<EntityPtr> Drawing::entities() const {
  std::vector<EntityPtr> out;
  out.reserve(entityCount());
  for (const auto& s : d_->c.store.slots())
    if (s.entity) out.push_back(s.entity);
  return out;
}

// Unlike entities(), this collects nothing first: fn runs while the slots are being walked, so it
// must not edit the drawing.
void Drawing::forEachEntity(const std::function<void(const EntityPtr&)>& fn) const {
  for (const auto& s : d_->c.store.slots())
    if (s.entity) fn(s.entity);
}

double Drawing::drawKey(const Handle& handle) const {
  const auto* s = d_->c.store.find(handle);
  // Infinity makes an entity without a key sort after those that have one.
  return s && s->hasKey() ? s->key : kInfinity;
}

std::optional<double> Drawing::drawKeyIfAny(const Handle& handle) const {
  const auto* s = d_->c.store.find(handle);
  if (s && s->hasKey()) return s->key;
  return std::nullopt;
}

std::vector<EntityPtr> Drawing::entitiesInDrawOrder() const {
  // Holds pointers into the slots to avoid copying shared pointers during the sort; they stay
  // valid because nothing here changes the store.
  std::vector<std::pair<double, const EntityPtr*>> keyed;
  keyed.reserve(entityCount());
  for (const auto& s : d_->c.store.slots())
    if (s.entity) keyed.emplace_back(s.hasKey() ? s.key : kInfinity, &s.entity);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EntityPtr> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(*k.second);
  return out;
}

std::vector<Handle> Drawing::sortByDrawOrder(std::vector<Handle> handles) const {
  // Sorts positions instead of handles. Handles with no key, or unknown to the store, go last in
  // the order they were given.
  std::vector<std::pair<double, std::size_t>> keyed;
  keyed.reserve(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) keyed.emplace_back(drawKey(handles[i]), i);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Handle> out;
  out.reserve(handles.size());
  // Each index occurs once, so no handle is moved from twice.
  for (const auto& k : keyed) out.push_back(std::move(handles[k.second]));
  return out;
}

double Drawing::keyTop() const {
  return d_->c.keyTop;
}

LayerPtr Drawing::layer(std::string_view name) const {
  return d_->c.layers.get(upperName(name));
}

std::vector<LayerPtr> Drawing::layers() const {
  return sortedByName(d_->c.layers, "0");
}

LinetypePtr Drawing::linetype(std::string_view name) const {
  return d_->c.linetypes.get(upperName(name));
}

std::vector<LinetypePtr> Drawing::linetypes() const {
  return d_->c.linetypes.values();
}

BlockPtr Drawing::block(std::string_view name) const {
  return d_->c.blocks.get(upperName(name));
}

std::vector<BlockPtr> Drawing::blocks() const {
  return sortedByName(d_->c.blocks, "");
}

TextStylePtr Drawing::textStyle(std::string_view name) const {
  return d_->c.textStyles.get(upperName(name));
}

std::vector<TextStylePtr> Drawing::textStyles() const {
  return sortedByName(d_->c.textStyles, "STANDARD");
}

DimStylePtr Drawing::dimStyle(std::string_view name) const {
  return d_->c.dimStyles.get(upperName(name));
}

std::vector<DimStylePtr> Drawing::dimStyles() const {
  return sortedByName(d_->c.dimStyles, "");
}

// Gives a style even when the header names one that is not in the table: first the table's ISO-25
// is tried, then the built-in record.
DimStylePtr Drawing::currentDimStyle() const {
  if (auto s = dimStyle(header().dimstyle)) return s;
  if (auto s = dimStyle("ISO-25")) return s;
  return iso25DimStyle();
}

// Collects the upper-cased names of blocks reached from live inserts, directly or nested. The
// result set doubles as the visited mark: a block is followed only when its name is first
// inserted, so blocks that insert each other do not loop.
std::set<std::string> Drawing::blocksInUse() const {
  std::set<std::string> used;
  std::function<void(const Block&, int)> follow = [&](const Block& b, int depth) {
    // Bounds the recursion. Content is scanned at depths 1 to 15, so a chain of nested inserts
    // records its first 16 names.
    if (depth >= 16) return;
    for (const auto& e : b.entities) {
      const Insert* ins = e ? e->as<Insert>() : nullptr;
      if (!ins || !ins->block) continue;
      const std::string key = upperName(ins->block->name);
      if (!used.insert(key).second) continue;
      BlockPtr def = d_->c.blocks.get(key);
      // The table's definition wins over the one the insert points to, which serves only when the
      // table has no block of that name.
      follow(def ? *def : *ins->block, depth + 1);
    }
  };
  for (const auto& s : d_->c.store.slots()) {
    const Insert* ins = s.entity ? s.entity->as<Insert>() : nullptr;
    if (!ins || !ins->block) continue;
    const std::string key = upperName(ins->block->name);
    if (!used.insert(key).second) continue;
    BlockPtr def = d_->c.blocks.get(key);
    follow(def ? *def : *ins->block, 1);
  }
  return used;
}

// Counts by interned name first, which hashes a pointer, and upper-cases once per distinct
// spelling instead of once per entity. The second pass merges spellings: 3 on "Muros" and 2 on
// "MUROS" give 5 under "MUROS".
std::unordered_map<std::string, std::size_t> Drawing::layerUsage() const {
  std::unordered_map<Name, std::size_t> byName;
  for (const auto& s : d_->c.store.slots())
    if (s.entity) ++byName[s.entity->layer];
  std::unordered_map<std::string, std::size_t> out;
  for (const auto& [name, n] : byName) out[upperName(name.str())] += n;
  return out;
}

const std::set<Handle>& Drawing::associated() const {
  return d_->c.associated;
}

const Header& Drawing::header() const {
  return *d_->c.header;
}
const HeaderPtr& Drawing::headerPtr() const {
  return d_->c.header;
}

// Remembers the answer per spelling of the layer name, including null for a layer that does not
// exist. Adding or changing a layer must therefore clear the caches, as applyChanges() does.
LayerPtr Drawing::layerOf(const Entity& e) const {
  auto& cache = d_->caches.layer;
  auto it = cache.find(e.layer);
  if (it != cache.end()) return it->second;
  LayerPtr l = layer(e.layer.str());
  cache.emplace(e.layer, l);
  return l;
}

// Index 7 stands in when the layer is missing, and also for ByBlock, since no enclosing insert is
// known here.
Color Drawing::effectiveColor(const Entity& e) const {
  if (e.color.isByLayer()) {
    auto l = layerOf(e);
    return l ? l->color : Color::aci(7);
  }
  if (e.color.isByBlock()) return Color::aci(7);
  return e.color;
}

// Falls back to the continuous linetype when a name is not in the table. ByLayer answers are
// cached per layer and explicit ones per linetype name, because the former change with the layer's
// own linetype.
LinetypePtr Drawing::effectiveLinetype(const Entity& e) const {
  auto& caches = d_->caches;
  auto resolve = [&](std::string_view name) {
    if (auto lt = linetype(name)) return lt;
    return continuousLinetype();
  };
  const std::string& own = e.linetype.str();
  if (text_util::asciiLower(own) == "bylayer") {
    auto it = caches.byLayerLinetype.find(e.layer);
    if (it != caches.byLayerLinetype.end()) return it->second;
    auto l = layerOf(e);
    LinetypePtr lt = resolve(l ? std::string_view(l->linetype) : std::string_view("Continuous"));
    caches.byLayerLinetype.emplace(e.layer, lt);
    return lt;
  }
  if (text_util::asciiLower(own) == "byblock") return resolve("Continuous");
  auto it = caches.linetype.find(e.linetype);
  if (it != caches.linetype.end()) return it->second;
  LinetypePtr lt = resolve(own);
  caches.linetype.emplace(e.linetype, lt);
  return lt;
}

// -1 takes the layer's weight; a -2 or -3 from either source then becomes 25. An entity at -1 on a
// layer at -3 gives 25, and on a layer at 50 gives 50.
int Drawing::effectiveLineweight(const Entity& e) const {
  int lw = e.lineweight;
  if (lw == -1) {
    auto l = layerOf(e);
    lw = l ? l->lineweight : -3;
  }
  if (lw == -2 || lw == -3) return 25;
  return lw;
}

bool Drawing::isVisible(const Entity& e) const {
  // An active layer walk can only hide more: a layer in the walk set must still be on and thawed
  // to show.
  if (d_->walk) {
    auto& walked = d_->caches.walked;
    auto it = walked.find(e.layer);
    if (it == walked.end())
      it = walked.emplace(e.layer, d_->walk->count(upperName(e.layer.str())) > 0).first;
    if (!it->second) return false;
  }
  auto l = layerOf(e);
  // An entity whose layer has no record counts as visible.
  if (!l) return true;
  return l->on && !l->frozen;
}

bool Drawing::isEditable(const Entity& e) const {
  if (!isVisible(e)) return false;
  auto l = layerOf(e);
  if (l && l->locked) return false;
  const auto& lay = e.layout();
  // The entity and the edit space must both name a layout or both name none; only then are the
  // names compared, and that comparison is exact, including case.
  if (lay.has_value() != d_->editSpace.has_value()) return false;
  return !lay || lay->str() == *d_->editSpace;
}

CurrentProps Drawing::currentProps() const {
  // Header records are replaced, not modified, so comparing pointers is enough to notice a change.
  // Holding the old record in propsHeader also keeps its address from being reused by a new one.
  if (d_->propsHeader != d_->c.header) {
    const Header& h = header();
    d_->props = {Name(h.clayer), h.cecolor, Name(h.celtype), h.celtscale, h.celweight};
    d_->propsHeader = d_->c.header;
  }
  return d_->props;
}

Handle Drawing::newHandle() {
  // A seed below handles already in use (a stale seed in a file) must not hand them out
  // again: the new entity would silently replace the old one.
  for (;;) {
    Handle h = Handle::fromNumber(d_->c.handleSeed++);
    // Slots emptied by a removal count as taken too, so undo can bring the old entity back under
    // its own handle.
    if (!d_->c.store.find(h)) return h;
  }
}

std::uint64_t Drawing::nextHandleValue() const {
  return d_->c.handleSeed;
}

// ---- Listeners ------------------------------------------------------------------------------

std::function<void()> Drawing::subscribe(DocListener listener) {
  auto rec = std::make_shared<Listener>();
  rec->fn = std::move(listener);
  d_->listeners->push_back(rec);
  std::weak_ptr<Listener> weak = rec;
  // The returned function holds only weak references, so it may be called more than once, or after
  // the drawing is gone, and then does nothing.
  std::weak_ptr<std::vector<std::shared_ptr<Listener>>> list = d_->listeners;
  return [list, weak] {
    auto r = weak.lock();
    auto ls = list.lock();
    if (!r || !ls || !r->active) return;
    // Erasing from the list is not enough: an emit() in progress walks its own snapshot and skips
    // this listener only through the flag.
    r->active = false;
    ls->erase(std::remove(ls->begin(), ls->end(), r), ls->end());
  };
}

void Drawing::setInternalErrorHandler(InternalErrorHandler handler) {
  // An empty handler restores the default, so emit() can call internalError without testing it.
  d_->internalError = handler ? std::move(handler) : InternalErrorHandler(defaultInternalError);
}

void Drawing::emit(DocReason reason, std::span<const Change> changes) {
  // A snapshot: listeners may subscribe or unsubscribe while the event is delivered.
  const std::vector<std::shared_ptr<Listener>> snapshot = *d_->listeners;
  const DocEvent event{reason, changes};
  for (const auto& l : snapshot) {
    if (!l->active) continue;
    // A listener that throws is reported and the remaining ones still get the event; the edit
    // itself is already in place and is not rolled back.
    try {
      l->fn(event);
    } catch (const std::exception& ex) {
      d_->internalError(ex.what());
    } catch (...) {
      d_->internalError("?");
    }
  }
}

// ---- Transactions ---------------------------------------------------------------------------

void Drawing::run(Mode mode, std::string_view label, const std::function<void(Transaction&)>& fn) {
  // Transact files the changes as a new undo entry or as a part of the open group, Amend adds them
  // to the latest entry, and External leaves the stacks and the modified flag alone. In each mode,
  // a run that changed something ends with an Edit event.
  Impl& d = *d_;
  // Amend needs an entry to extend, and while a group is open the latest entry is from before that
  // group, so both cases are handled as Transact.
  if (mode == Mode::Amend && (d.group || d.c.undo.empty())) mode = Mode::Transact;
  Transaction tx(*this, ++d.txSerial);
  if (d.txSerial == 0) tx.serial_ = ++d.txSerial;  // 0 marks slots outside any transaction
  const double keyTopBefore = d.c.keyTop;
  try {
    fn(tx);
    if (mode != Mode::External && !tx.changes_.empty() && d.upkeepHook) {
      // The hook edits through the same transaction, which can grow changes_ and reallocate it, so
      // it reads from a copy. Running it inside the try makes its edits part of the same undo step
      // and the same rollback.
      const std::vector<Change> copy = tx.changes_;
      d.upkeepHook(tx, copy);
    }
  } catch (...) {
    // The edits are already in the content by now, so they are played back in reverse before the
    // exception goes on to the caller.
    applyChanges(inverseChanges(tx.changes_));
    // Draw keys handed to entities added by the failed transaction go with them.
    for (const auto& c : tx.changes_) {
      if (c.kind() != ChangeKind::Entity || c.hasBefore()) continue;
      auto* s = d.c.store.find(c.handle());
      // Only keys from this run are dropped: a slot whose key is below keyTopBefore had its place
      // in the draw order earlier and keeps it.
      if (s && !s->entity && s->hasKey() && s->key >= keyTopBefore)
        s->key = std::numeric_limits<double>::quiet_NaN();
    }
    d.c.keyTop = keyTopBefore;
    throw;
  }
  // A run without changes leaves no undo entry, sends no event and keeps the redo stack.
  if (tx.changes_.empty()) return;
  // Shared between the undo entry and the event below, so the list survives a listener that alters
  // the stacks.
  auto list = std::make_shared<const ChangeList>(std::move(tx.changes_));
  switch (mode) {
    case Mode::Transact:
      d.c.modified = true;
      if (d.group) {
        d.group->parts.push_back(list);
      } else {
        UndoEntry e;
        e.label = std::string(label);
        e.parts.push_back(list);
        e.id = ++d.entrySerial;
        d.c.undo.push_back(std::move(e));
        // The undone entries were recorded against content that this edit has just changed, so
        // they can no longer be replayed.
        d.c.redo.clear();
        if (d.c.undo.size() > kUndoLimit) d.c.undo.erase(d.c.undo.begin());
      }
      break;
    case Mode::Amend:
      d.c.modified = true;
      d.c.undo.back().parts.push_back(list);
      break;
    case Mode::External:
      break;
  }
  if (d.c.store.wantsCompaction()) d.c.store.compact();
  emit(DocReason::Edit, *list);
}

void Drawing::beginGroup(std::string_view label) {
  // Nested groups only raise the depth; the outermost label names the undo entry.
  if (d_->groupDepth++ == 0) d_->group = OpenGroup{std::string(label), {}};
}

// Only the call that closes the outermost group files an entry, and an unmatched call does
// nothing. No event is sent, because each run() in the group has already sent its own.
void Drawing::endGroup() {
  Impl& d = *d_;
  if (d.groupDepth == 0) return;
  if (--d.groupDepth > 0) return;
  OpenGroup g = std::move(*d.group);
  d.group.reset();
  bool any = false;
  for (const auto& p : g.parts) any = any || !p->empty();
  // A group that changed nothing leaves both stacks as they were.
  if (!any) return;
  UndoEntry e;
  e.label = std::move(g.label);
  e.parts = std::move(g.parts);
  e.id = ++d.entrySerial;
  d.c.undo.push_back(std::move(e));
  d.c.redo.clear();
  if (d.c.undo.size() > kUndoLimit) d.c.undo.erase(d.c.undo.begin());
}

std::size_t Drawing::groupDepth() const {
  return d_->groupDepth;
}

UndoMark Drawing::undoMark() const {
  UndoMark m;
  m.depth = d_->c.undo.size();
  if (!d_->c.undo.empty()) m.top = d_->c.undo.back().id;
  return m;
}

// Merges the entries made after the mark into one with a new label and id. With a mark on id 7 and
// a stack of 5, 7, 8, 9, start is 2 and entries 8 and 9 become one. A mark taken on an empty stack
// joins everything.
bool Drawing::joinUndoSince(const UndoMark& mark, std::string_view label) {
  auto& stack = d_->c.undo;
  std::size_t start = 0;
  if (mark.top) {
    bool found = false;
    for (std::size_t i = stack.size(); i-- > 0;) {
      if (stack[i].id == *mark.top) {
        start = i + 1;
        found = true;
        break;
      }
    }
    // The marked entry is gone, for instance undone or dropped by the limit, so the recorded depth
    // is used instead, capped to the current stack.
    if (!found) start = std::min(mark.depth, stack.size());
  }
  if (start >= stack.size()) return false;
  UndoEntry joined;
  joined.label = std::string(label);
  joined.id = ++d_->entrySerial;
  for (std::size_t i = start; i < stack.size(); ++i)
    for (auto& p : stack[i].parts) joined.parts.push_back(std::move(p));
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(start), stack.end());
  stack.push_back(std::move(joined));
  return true;
}

bool Drawing::canUndo() const {
  return !d_->c.undo.empty();
}
bool Drawing::canRedo() const {
  return !d_->c.redo.empty();
}

std::optional<std::string> Drawing::undo() {
  Impl& d = *d_;
  if (d.c.undo.empty()) return std::nullopt;
  UndoEntry e = std::move(d.c.undo.back());
  d.c.undo.pop_back();
  std::vector<Change> inverse;
  inverse.reserve(e.changeCount());
  // Both levels run backwards, parts and the changes within them, so when an object was changed
  // several times its oldest state is applied last.
  for (auto p = e.parts.rbegin(); p != e.parts.rend(); ++p)
    for (auto c = (*p)->rbegin(); c != (*p)->rend(); ++c) inverse.push_back(c->inverse());
  applyChanges(inverse);
  std::string label = e.label;
  // The entry moves over with its changes still in forward order, so redo() can apply them as they
  // are.
  d.c.redo.push_back(std::move(e));
  d.c.modified = true;
  if (d.c.store.wantsCompaction()) d.c.store.compact();
  emit(DocReason::Undo, inverse);
  return label;
}

std::optional<std::string> Drawing::redo() {
  Impl& d = *d_;
  if (d.c.redo.empty()) return std::nullopt;
  UndoEntry e = std::move(d.c.redo.back());
  d.c.redo.pop_back();
  for (const auto& p : e.parts) applyChanges(*p);
  std::string label = e.label;
  // Keep the lists alive for the event even if a listener changes the stacks.
  const std::vector<ChangeListPtr> parts = e.parts;
  d.c.undo.push_back(std::move(e));
  d.c.modified = true;
  if (d.c.store.wantsCompaction()) d.c.store.compact();
  // One part is passed on directly; several are joined so that listeners still get a single event
  // for the step.
  if (parts.size() == 1) {
    emit(DocReason::Redo, *parts.front());
  } else {
    ChangeList all;
    for (const auto& p : parts) all.insert(all.end(), p->begin(), p->end());
    emit(DocReason::Redo, all);
  }
  return label;
}

const std::vector<UndoEntry>& Drawing::undoStack() const {
  return d_->c.undo;
}
const std::vector<UndoEntry>& Drawing::redoStack() const {
  return d_->c.redo;
}

bool Drawing::modified() const {
  return d_->c.modified;
}
void Drawing::setModified(bool modified) {
  d_->c.modified = modified;
}

// ---- Layer walk, edit space, hooks ----------------------------------------------------------

void Drawing::setLayerWalk(const std::optional<std::vector<std::string>>& names) {
  // An empty list is not the same as none: it sets a walk with no layers, which hides every
  // entity, while nullopt ends the walk.
  if (names) {
    std::set<std::string> walk;
    for (const auto& n : *names) walk.insert(upperName(n));
    d_->walk = std::move(walk);
  } else {
    d_->walk.reset();
  }
  d_->caches.walked.clear();
  // Visibility changes here although no record does, so each layer is announced with the same
  // record on both sides. Nothing is applied or put on the undo stack.
  std::vector<Change> changes;
  for (const auto& [key, layer] : d_->c.layers.items())
    changes.push_back(Change::layer(Name(key), layer, layer));
  emit(DocReason::Edit, changes);
}

const std::optional<std::set<std::string>>& Drawing::layerWalk() const {
  return d_->walk;
}

const std::optional<std::string>& Drawing::editSpace() const {
  return d_->editSpace;
}
void Drawing::setEditSpace(std::optional<std::string> layout) {
  d_->editSpace = std::move(layout);
}

bool Drawing::annoActive() const {
  return d_->annoActive;
}
void Drawing::setAnnoActive(bool on) {
  d_->annoActive = on;
}

bool Drawing::usesAnnotationScaling() const {
  for (const auto& s : d_->c.store.slots())
    if (s.entity && !s.entity->layout() && s.entity->anno()) return true;
  return false;
}

void Drawing::setHeightHook(HeightHook hook) {
  d_->heightHook = std::move(hook);
}
const HeightHook& Drawing::heightHook() const {
  return d_->heightHook;
}
void Drawing::setDynamicHook(DynamicHook hook) {
  d_->dynamicHook = std::move(hook);
}
const DynamicHook& Drawing::dynamicHook() const {
  return d_->dynamicHook;
}
void Drawing::setUpkeepHook(UpkeepHook hook) {
  d_->upkeepHook = std::move(hook);
}

// ---- Whole drawings -------------------------------------------------------------------------

void Drawing::load(const DrawingData& data) {
  DrawingContent& c = d_->c;
  d_->caches.clear();
  // Each table below starts from these defaults and then takes the drawing's records, so a record
  // with the same key, such as its own layer "0", replaces the default.
  DrawingContent fresh = freshContent();
  // Linetypes start from the built-in set for every drawing, so that no drawing's own
  // linetypes carry over into the next.
  c.linetypes = std::move(fresh.linetypes);
  for (const auto& lt : data.linetypes)
    if (lt) c.linetypes.set(upperName(lt->name), lt);
  c.textStyles = std::move(fresh.textStyles);
  for (const auto& s : data.textStyles)
    if (s) c.textStyles.set(upperName(s->name), s);
  c.dimStyles = std::move(fresh.dimStyles);
  for (const auto& s : data.dimStyles)
    if (s) c.dimStyles.set(upperName(s->name), s);
  c.blocks.clear();
  for (const auto& b : data.blocks)
    if (b) c.blocks.set(upperName(b->name), b);
  c.layers = std::move(fresh.layers);
  for (const auto& l : data.layers)
    if (l) c.layers.set(upperName(l->name), l);

  c.store.clear();
  c.associated.clear();
  c.keyTop = 0;
  // The seed can only rise, so loading does not set it back to values already handed out for the
  // previous drawing.
  if (data.handleSeed) c.handleSeed = std::max(c.handleSeed, *data.handleSeed);
  // Entities without a handle wait until the others are stored, because newHandle() can avoid only
  // the handles the store already holds.
  std::vector<EntityPtr> unnamed;
  auto store = [&](const EntityPtr& e) {
    auto& s = c.store.slotForRecord(e->handle);
    c.store.setEntity(s, e);
    // Draw keys follow the order of the records, starting at 0. A slot that already has a key
    // keeps it.
    if (!s.hasKey()) s.key = c.keyTop++;
    addAssociated(c, e->handle, e);
  };
  for (const EntityPtr& e : data.entities) {
    if (!e) continue;
    if (e->handle.empty())
      unnamed.push_back(e);  // "" is never a key: gets a handle below
    else
      store(e);
  }
  for (const EntityPtr& e : unnamed) {
    Entity copy = *e;
    copy.handle = newHandle();
    store(std::make_shared<const Entity>(std::move(copy)));
  }

  Header h = data.header ? *data.header : Header{};
  // The current layer and styles must exist in the tables; the names used as replacements are
  // there from freshContent().
  if (!c.layers.get(upperName(h.clayer))) h.clayer = std::string("0");
  if (!c.textStyles.get(upperName(h.textstyle))) h.textstyle = std::string("Standard");
  if (!c.dimStyles.get(upperName(h.dimstyle))) h.dimstyle = std::string("ISO-25");
  c.header = std::make_shared<const Header>(std::move(h));
  c.undo.clear();
  c.redo.clear();
  c.modified = false;
  // The change list is empty: a Load event tells listeners to read the whole drawing again.
  emit(DocReason::Load, {});
}

namespace {

// Whole drawings are not swapped while a command has changes in its open group.
void refuseMidCommand(const std::optional<OpenGroup>& group) {
  // A group that is open but has no changes yet is accepted. Otherwise its parts would later be
  // filed as an undo entry for content they were not made on.
  if (!group) return;
  for (const auto& p : group->parts)
    if (!p->empty())
      throw DocumentError(t("No se puede cambiar de dibujo con un comando a medias."));
}

}  // namespace

DrawingState Drawing::saveState() const {
  refuseMidCommand(d_->group);
  DrawingState s;
  // The copy takes in the undo and redo stacks and the modified flag along with the records, so
  // restoring brings the history back as well.
  s.d_->c = d_->c;
  return s;
}

void Drawing::restoreState(const DrawingState& state) {
  refuseMidCommand(d_->group);
  d_->c = state.d_->c;
  d_->caches.clear();
  // Rebuilt from the entities just restored, so the set agrees with the store whatever the saved
  // state held.
  d_->c.associated.clear();
  for (const auto& s : d_->c.store.slots())
    if (isDimensionWithAssoc(s.entity)) d_->c.associated.insert(s.handle);
  emit(DocReason::Load, {});
}

DrawingState Drawing::emptyState() {
  DrawingState s;
  s.d_->c = freshContent();
  return s;
}

void Drawing::applyChange(const Change& change) {
  applyChanges(std::span<const Change>(&change, 1));
}

// Writes the after side of each change into the content, in order. It records no undo entry, sends
// no event and leaves the modified flag to the caller.
void Drawing::applyChanges(std::span<const Change> changes) {
  DrawingContent& c = d_->c;
  for (const Change& ch : changes) {
    switch (ch.kind()) {
      case ChangeKind::Entity: {
        EntityPtr after = ch.entityAfter();
        if (after) {
          auto& s = c.store.slotForRecord(ch.handle());
          c.store.setEntity(s, after);
          // A slot that kept its key from before a removal puts the restored entity back at its
          // old place in the draw order; a new one goes on top.
          if (!s.hasKey()) s.key = c.keyTop++;
        } else if (auto* s = c.store.find(ch.handle())) {
          c.store.setEntity(*s, nullptr);
        }
        addAssociated(c, ch.handle(), after);
        break;
      }
      case ChangeKind::Order: {
        auto k = ch.keyAfter();
        if (k) {
          auto& s = c.store.slotForKey(ch.handle());
          s.key = *k;
          // Keeps keyTop above every key set explicitly, so the next new entity still lands on
          // top: a key of 7.5 moves it to 8.
          if (*k >= c.keyTop) c.keyTop = std::floor(*k) + 1;
        } else if (auto* s = c.store.find(ch.handle())) {
          // NaN marks a slot without a key; zero would not do, as it is a valid key.
          s->key = std::numeric_limits<double>::quiet_NaN();
        }
        break;
      }
      case ChangeKind::Layer:
        c.layers.set(ch.key().str(), ch.after<Layer>());
        // The caches hold layer records and the linetypes resolved through them, so they would go
        // on answering with the replaced layer.
        d_->caches.clear();
        break;
      case ChangeKind::Linetype:
        c.linetypes.set(ch.key().str(), ch.after<Linetype>());
        d_->caches.clear();
        break;
      case ChangeKind::Block:
        c.blocks.set(ch.key().str(), ch.after<Block>());
        break;
      case ChangeKind::TextStyle:
        c.textStyles.set(ch.key().str(), ch.after<TextStyle>());
        break;
      case ChangeKind::DimStyle:
        c.dimStyles.set(ch.key().str(), ch.after<DimStyle>());
        break;
      case ChangeKind::Header:
        // A null header is ignored, because header() dereferences the pointer without a test.
        if (auto h = ch.after<Header>()) c.header = h;
        break;
    }
  }
}

}  // namespace tessaro
