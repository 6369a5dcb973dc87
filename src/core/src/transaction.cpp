/*
 * Applies edits to a drawing at once and lists them as changes that hold the state before and
 * after. Entities go through recordEntity and everything else through record; both update the
 * drawing as they go, so later steps of a method see the earlier ones. A second edit of the same
 * object is merged into its listed change. Entities hold layer names and pointers to styles and
 * blocks, so methods that rename a layer or replace a dimension style or block also put updated
 * copies of the entities concerned.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "drawing_impl.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/entity_ops.h"
#include "tessaro/core/text_case.h"
#include "text_util.h"

namespace tessaro {

TESSARO_TRANSLATIONS(
    coreTransaction,
    {
        {"El nombre de capa no puede estar vacío.", "The layer name cannot be empty."},
        {"Nombre de capa no válido: {name}", "Invalid layer name: {name}"},
        {"La capa 0 no se puede renombrar.", "Layer 0 cannot be renamed."},
        {"Ya existe la capa {name}.", "Layer {name} already exists."},
        {"La capa 0 no se puede eliminar.", "Layer 0 cannot be deleted."},
        {"No se puede eliminar la capa actual.", "The current layer cannot be deleted."},
        {"La capa {name} contiene objetos.", "Layer {name} contains objects."},
        {"Nombre de estilo no válido: {name}", "Invalid style name: {name}"},
        {"Nombre de estilo de cota no válido: {name}", "Invalid dimension style name: {name}"},
        {"Nombre de bloque no válido: {name}", "Invalid block name: {name}"},
        {"El estilo Standard no se puede eliminar.", "The Standard style cannot be deleted."},
        {"El bloque {name} no puede contenerse a sí mismo.", "Block {name} cannot contain itself."},
        {"El bloque {name} está insertado en el dibujo.",
         "Block {name} is inserted in the drawing."},
    });

namespace {

// Levels that insertsBlock searches, the block itself being level 1; beyond that it answers false,
// which also ends the recursion on definitions that form a loop.
constexpr int kBlockDepth = 16;

// Key under which record merges changes. The leading letter comes from the kind, so a layer and a
// text style with the same name stay apart. A kind that is neither an order nor a table gets the
// letter alone, so its changes all merge into one entry.
std::string objectKey(const Change& c) {
  std::string k(1, static_cast<char>('a' + static_cast<int>(c.kind())));
  if (c.kind() == ChangeKind::Order)
    k += c.handle().str();
  else if (c.isTableKind())
    k += c.key().str();
  return k;
}

// Does `block` insert a block named `key` (upper-cased) at any depth?
bool insertsBlock(const Drawing& doc, const Block& block, const std::string& key, int depth) {
  if (depth > kBlockDepth) return false;
  for (const auto& e : block.entities) {
    const Insert* ins = e ? e->as<Insert>() : nullptr;
    if (!ins || !ins->block) continue;
    const std::string inner = upperName(ins->block->name);
    if (inner == key) return true;
    // The drawing's own definition takes precedence over the one embedded in the insert, which is
    // used when the drawing has none by that name.
    BlockPtr def = doc.block(inner);
    if (insertsBlock(doc, def ? *def : *ins->block, key, depth + 1)) return true;
  }
  return false;
}

bool hasStyleNamed(const DimStylePtr& style, const std::string& key) {
  return style && upperName(style->name) == key;
}

}  // namespace

// ---- Recording ------------------------------------------------------------------------------

void Transaction::record(Change change) {
  // Must come first: the change is merged or moved away below.
  doc_->applyChange(change);
  const std::string key = objectKey(change);
  auto it = otherIndex_.find(key);
  if (it != otherIndex_.end()) {
    changes_[it->second].mergeLater(change);
    return;
  }
  // The size before push_back is the index the change is about to get.
  otherIndex_.emplace(key, changes_.size());
  changes_.push_back(std::move(change));
}

// A null `after` removes the entity. Instead of a map, the slot itself remembers which transaction
// touched it last and where its change sits: with three changes listed, a first touch stores index
// 3, and a second touch merges into changes_[3].
void Transaction::recordEntity(const Handle& h, EntityPtr after) {
  DrawingContent& c = doc_->d_->c;
  auto& slot = after ? c.store.slotForRecord(h) : c.store.slotForKey(h);
  // The old entity, the serial and the index are read before the lines below overwrite them.
  EntityPtr before = slot.entity;
  const bool seen = slot.txSerial == serial_;
  const std::uint32_t at = slot.txIndex;
  if (!seen) {
    slot.txSerial = serial_;
    slot.txIndex = static_cast<std::uint32_t>(changes_.size());
  }
  c.store.setEntity(slot, after);
  // An entity gets the next draw key just once. A slot that has a key keeps it, so replacing an
  // entity doesn't move it in the draw order.
  if (after && !slot.hasKey()) slot.key = c.keyTop++;
  // Keeps `associated` equal to the handles of dimensions with a non-empty association; a removal
  // or a change to another kind takes the handle out.
  if (const Dimension* d = after ? after->as<Dimension>() : nullptr;
      d && d->assoc && !d->assoc->empty())
    c.associated.insert(h);
  else if (!c.associated.empty())
    c.associated.erase(h);
  if (seen) {
    // The listed change already holds the state from before the transaction's first edit, so no
    // earlier entity is passed.
    changes_[at].mergeLater(Change::entity(h, nullptr, std::move(after)));
  } else {
    changes_.push_back(Change::entity(h, std::move(before), std::move(after)));
  }
}

// ---- Entities -----------------------------------------------------------------------------------

EntityPtr Transaction::addNew(Entity entity, const EntityProps& props) {
  // Properties the caller left unset come from the drawing's current ones. Values already present
  // in `entity` for these five are overwritten; use add to keep them.
  const CurrentProps cur = doc_->currentProps();
  entity.layer = props.layer.value_or(cur.layer);
  entity.color = props.color.value_or(cur.color);
  entity.linetype = props.linetype.value_or(cur.linetype);
  entity.ltscale = props.ltscale.value_or(cur.ltscale);
  entity.lineweight = static_cast<std::int16_t>(props.lineweight.value_or(cur.lineweight));
  return finishAdd(std::move(entity));
}

EntityPtr Transaction::add(Entity entity) {
  return finishAdd(std::move(entity));
}

// Completes a new entity and records it. It receives a fresh handle whatever it carried before,
// then its layout, annotation scale, height hook and visibility state, each step working on the
// result of the one before. Callers should go on with the returned pointer, since the stored
// entity differs from the argument.
EntityPtr Transaction::finishAdd(Entity entity) {
  Drawing::Impl& d = *doc_->d_;
  entity.handle = doc_->newHandle();
  // Inside an edit space the entity belongs to that layout and annotation scaling is skipped.
  if (d.editSpace) {
    entity.setLayout(Name(*d.editSpace));
  } else {
    entity.setLayout(std::nullopt);
    const double scale = doc_->header().annotationScale();
    // An entity that is already annotative is brought to the drawing's scale: one made for 50 is
    // rescaled when the scale is 100. Others become annotative just when the feature is active,
    // the header asks for it and their kind is an annotation.
    if (entity.anno()) {
      if (*entity.anno() != scale) entity = rescaleAnnotative(entity, scale);
    } else if (d.annoActive && doc_->header().annoNew.value_or(false) &&
               isAnnotationKind(entity.type())) {
      entity = makeAnnotative(entity, scale);
    }
  }
  EntityPtr ptr = std::make_shared<const Entity>(std::move(entity));
  if (d.heightHook) ptr = d.heightHook(ptr, nullptr);
  // An insert of a block with visibility states shows the first state.
  if (const Insert* ins = ptr->as<Insert>(); ins && ins->block && !ins->visState) {
    const BlockPtr embedded = ins->block;
    const BlockPtr def = doc_->block(embedded->name);
    // States are read from the drawing's definition if there is one, because the embedded block
    // may be a variant built for particular values.
    const Block& shown = def ? *def : *embedded;
    if (shown.visStates && !shown.visStates->empty()) {
      Entity copy = *ptr;
      Insert& edit = copy.edit<Insert>();
      edit.visState = shown.visStates->front().name;
      if (d.dynamicHook) {
        static const std::map<std::string, double> none;
        // With a hook, the insert embeds the block built for the chosen state; without one it
        // keeps its embedded block and just notes the state.
        edit.block = d.dynamicHook(def ? def : embedded, edit.dyn ? *edit.dyn : none,
                                   edit.visState);
      }
      ptr = std::make_shared<const Entity>(std::move(copy));
    }
  }
  const Handle h = ptr->handle;
  recordEntity(h, ptr);
  return ptr;
}

EntityPtr Transaction::put(Entity entity) {
  return put(std::make_shared<const Entity>(std::move(entity)));
}

// Replaces the entity with the same handle, or adds it when the handle is empty. A null pointer
// records nothing. The result may be another object than the argument, because the hook can
// replace it.
EntityPtr Transaction::put(EntityPtr entity) {
  if (!entity) return nullptr;
  if (entity->handle.empty()) return add(*entity);  // "" is never a key of the drawing
  // The hook receives the entity still in the drawing as its second argument, so it has to run
  // before recordEntity.
  if (const auto& hook = doc_->d_->heightHook) entity = hook(entity, doc_->entity(entity->handle));
  const Handle h = entity->handle;
  recordEntity(h, entity);
  return entity;
}

void Transaction::remove(const Handle& handle) {
  // An unknown handle leaves no trace in the change list.
  if (!doc_->entity(handle)) return;
  recordEntity(handle, nullptr);
}

// ---- Layers ---------------------------------------------------------------------------------

void Transaction::setLayer(Layer layer) {
  // Checked apart from the validity test so that an empty name gets its own message.
  if (text_util::trim(layer.name).empty())
    throw DocumentError(t("El nombre de capa no puede estar vacío."));
  if (!isValidLayerName(layer.name, layer.xref.has_value()))
    throw DocumentError(t("Nombre de capa no válido: {name}", {{"name", layer.name}}));
  // Computed before the change is built, because the layer is moved away there and the order in
  // which arguments are evaluated isn't fixed.
  const std::string key = upperName(layer.name);
  record(
      Change::layer(Name(key), doc_->layer(key), std::make_shared<const Layer>(std::move(layer))));
}

// Renaming moves the record from one key to another, then updates what refers to the layer by
// name: entities in the store, the current layer and the layer filters. An unknown old name does
// nothing.
void Transaction::renameLayer(std::string_view oldName, std::string_view newName) {
  LayerPtr old = doc_->layer(oldName);
  if (!old) return;
  const std::string oldKey = upperName(old->name);
  if (oldKey == "0") throw DocumentError(t("La capa 0 no se puede renombrar."));
  const std::string newKey = upperName(newName);
  // A change of case alone, such as "walls" to "Walls", gives equal keys and is allowed; the layer
  // found is then the one being renamed.
  if (newKey != oldKey && doc_->layer(newName))
    throw DocumentError(t("Ya existe la capa {name}.", {{"name", std::string(newName)}}));
  Layer renamed = *old;
  renamed.name = std::string(newName);
  record(Change::layer(Name(oldKey), old, nullptr));
  setLayer(renamed);
  const Name newLayerName(newName);
  // Collected first because put writes to the store that the loop is walking.
  std::vector<EntityPtr> moved;
  for (const auto& s : doc_->d_->c.store.slots())
    if (s.entity && upperName(s.entity->layer.str()) == oldKey) moved.push_back(s.entity);
  for (const auto& e : moved) {
    Entity copy = *e;
    copy.layer = newLayerName;
    put(std::move(copy));
  }
  const Header& h = doc_->header();
  const bool current = upperName(h.clayer) == oldKey;
  bool filters = false;
  nlohmann::json lf;
  if (h.layerFilters && h.layerFilters->is_array()) {
    lf = *h.layerFilters;
    for (auto& f : lf) {
      // Layer names are looked for in filters of kind "group" that have a layers array; other
      // entries are copied unchanged.
      if (!f.is_object() || f.value("kind", "") != "group" || !f.contains("layers") ||
          !f["layers"].is_array())
        continue;
      for (auto& n : f["layers"])
        if (n.is_string() && upperName(n.get<std::string>()) == oldKey) {
          n = std::string(newName);
          filters = true;
        }
    }
  }
  // The header is recorded once for both updates, and not at all when neither applies.
  if (current || filters) {
    setHeader([&](Header& hd) {
      if (current) hd.clayer = std::string(newName);
      if (filters) hd.layerFilters = lf;
    });
  }
}

void Transaction::removeLayer(std::string_view name) {
  LayerPtr l = doc_->layer(name);
  if (!l) return;
  const std::string key = upperName(l->name);
  if (key == "0") throw DocumentError(t("La capa 0 no se puede eliminar."));
  if (upperName(doc_->header().clayer) == key)
    throw DocumentError(t("No se puede eliminar la capa actual."));
  // Slots outlive their entities: a removal leaves a null one behind, hence the test before the
  // layer is read.
  for (const auto& s : doc_->d_->c.store.slots())
    if (s.entity && upperName(s.entity->layer.str()) == key)
      throw DocumentError(t("La capa {name} contiene objetos.", {{"name", l->name}}));
  record(Change::layer(Name(key), l, nullptr));
}

// ---- Linetypes and styles -------------------------------------------------------------------

void Transaction::setLinetype(Linetype linetype) {
  const std::string key = upperName(linetype.name);
  record(Change::linetype(Name(key), doc_->linetype(key),
                          std::make_shared<const Linetype>(std::move(linetype))));
}

void Transaction::removeLinetype(std::string_view name) {
  LinetypePtr lt = doc_->linetype(name);
  if (!lt) return;
  record(Change::linetype(Name(upperName(lt->name)), lt, nullptr));
}

void Transaction::setTextStyle(TextStyle style) {
  if (!isValidStyleName(style.name))
    throw DocumentError(t("Nombre de estilo no válido: {name}", {{"name", style.name}}));
  const std::string key = upperName(style.name);
  record(Change::textStyle(Name(key), doc_->textStyle(key),
                           std::make_shared<const TextStyle>(std::move(style))));
}

void Transaction::removeTextStyle(std::string_view name) {
  TextStylePtr s = doc_->textStyle(name);
  if (!s) return;
  // Taken from the stored name in upper case, so "standard" is protected too.
  const std::string key = upperName(s->name);
  if (key == "STANDARD") throw DocumentError(t("El estilo Standard no se puede eliminar."));
  record(Change::textStyle(Name(key), s, nullptr));
}

// Dimensions and leaders hold a pointer to their style record. Storing the style alone would leave
// them on the old one, so those in the drawing and those inside block definitions are given the
// new pointer.
void Transaction::setDimStyle(DimStyle style) {
  if (!isValidStyleName(style.name))
    throw DocumentError(t("Nombre de estilo de cota no válido: {name}", {{"name", style.name}}));
  const std::string key = upperName(style.name);
  // One object, shared by the style table and the restyled entities.
  auto ptr = std::make_shared<const DimStyle>(std::move(style));
  record(Change::dimStyle(Name(key), doc_->dimStyle(key), ptr));

  // Entities embedding the style take the new record.
  auto restyle = [&](const EntityPtr& e) -> EntityPtr {
    if (const Dimension* d = e->as<Dimension>(); d && hasStyleNamed(d->style, key)) {
      Entity c = *e;
      c.edit<Dimension>().style = ptr;
      return std::make_shared<const Entity>(std::move(c));
    }
    if (const Leader* l = e->as<Leader>(); l && hasStyleNamed(l->style, key)) {
      Entity c = *e;
      c.edit<Leader>().style = ptr;
      return std::make_shared<const Entity>(std::move(c));
    }
    return nullptr;
  };
  std::vector<EntityPtr> changed;
  for (const auto& s : doc_->d_->c.store.slots())
    if (s.entity)
      if (auto r = restyle(s.entity)) changed.push_back(std::move(r));
  for (auto& e : changed) put(std::move(e));
  for (const auto& b : doc_->d_->c.blocks.values()) {
    bool any = false;
    // Copies the list of pointers, not the entities, which are const and shared; restyled ones are
    // swapped in one by one.
    Block copy = *b;
    for (auto& e : copy.entities) {
      if (!e) continue;
      if (auto r = restyle(e)) {
        e = std::move(r);
        any = true;
      }
    }
    // Blocks without an affected entity stay out of the change list. For the others, setBlock also
    // refreshes the inserts that embed them.
    if (any) setBlock(std::move(copy));
  }
}

// ---- Blocks ---------------------------------------------------------------------------------

void Transaction::setBlock(Block block) {
  if (!isValidStyleName(block.name))
    throw DocumentError(t("Nombre de bloque no válido: {name}", {{"name", block.name}}));
  const std::string key = upperName(block.name);
  // Runs before anything is recorded, so a refusal leaves the drawing as it was. If A inserts B,
  // storing a B that inserts A is refused: the search goes from B to A and finds B there.
  if (insertsBlock(*doc_, block, key, 1))
    throw DocumentError(
        t("El bloque {name} no puede contenerse a sí mismo.", {{"name", block.name}}));
  putBlockRecord(std::make_shared<const Block>(std::move(block)));
}

// Stores a definition and passes it on to whatever embeds it. It checks neither the name nor
// self-containment; setBlock does that for blocks coming from outside.
void Transaction::putBlockRecord(BlockPtr block) {
  const std::string key = upperName(block->name);
  record(Change::block(Name(key), doc_->block(key), block));
  const DynamicHook& hook = doc_->d_->dynamicHook;
  static const std::map<std::string, double> none;
  // Returns a copy of the insert with the new definition, or null when the entity doesn't insert
  // this block.
  auto reinsert = [&](const EntityPtr& e) -> EntityPtr {
    const Insert* ins = e->as<Insert>();
    if (!ins || !ins->block || upperName(ins->block->name) != key) return nullptr;
    Entity c = *e;
    Insert& edit = c.edit<Insert>();
    // An insert with its own parameter values or state needs a variant built from the new
    // definition; plain inserts share the definition itself.
    if (hook && (edit.dyn || edit.visState))
      edit.block = hook(block, edit.dyn ? *edit.dyn : none, edit.visState);
    else
      edit.block = block;
    return std::make_shared<const Entity>(std::move(c));
  };
  std::vector<EntityPtr> changed;
  for (const auto& s : doc_->d_->c.store.slots())
    if (s.entity)
      if (auto r = reinsert(s.entity)) changed.push_back(std::move(r));
  for (auto& e : changed) put(std::move(e));
  // Blocks that contain inserts of it are set again, and so on up (cycles are refused, so
  // this ends).
  for (const auto& b : doc_->d_->c.blocks.values()) {
    if (upperName(b->name) == key) continue;
    bool any = false;
    Block copy = *b;
    for (auto& e : copy.entities) {
      if (!e) continue;
      if (auto r = reinsert(e)) {
        e = std::move(r);
        any = true;
      }
    }
    // With Door inserted in Wall and Wall in House, storing Door stores Wall here, and that nested
    // call stores House.
    if (any) putBlockRecord(std::make_shared<const Block>(std::move(copy)));
  }
}

void Transaction::removeBlock(std::string_view name) {
  BlockPtr b = doc_->block(name);
  if (!b) return;
  const std::string key = upperName(b->name);
  if (doc_->blocksInUse().count(key))
    throw DocumentError(t("El bloque {name} está insertado en el dibujo.", {{"name", b->name}}));
  record(Change::block(Name(key), b, nullptr));
}

// ---- Draw order -------------------------------------------------------------------------------

void Transaction::setDrawKey(const Handle& handle, std::optional<double> key) {
  const std::optional<double> current = doc_->drawKeyIfAny(handle);
  // Also covers no key on either side.
  if (current == key) return;
  record(Change::order(handle, current, key));
}

// Finds the gap between two neighbouring keys where the entities should go and spreads them evenly
// inside it, so the rest keep their keys. If the gap is too narrow, everything is renumbered.
// Returns how many entities were placed, or 0 when no known handle is given or a needed reference
// is missing.
int Transaction::moveDrawOrder(const std::vector<Handle>& handles, DrawOrderMove where,
                               const std::vector<Handle>& reference) {
  std::set<Handle> movedSet;
  std::vector<Handle> moved;
  // Unknown handles are skipped and duplicates count once.
  for (const auto& h : handles)
    if (doc_->entity(h) && movedSet.insert(h).second) moved.push_back(h);
  if (moved.empty()) return 0;
  // The moved entities keep their order among themselves, whatever order the caller listed them
  // in.
  moved = doc_->sortByDrawOrder(std::move(moved));
  std::set<Handle> refSet;
  // An entity that is being moved can't serve as its own reference.
  for (const auto& h : reference)
    if (doc_->entity(h) && !movedSet.count(h)) refSet.insert(h);
  const bool needsRef = where == DrawOrderMove::Above || where == DrawOrderMove::Under;
  if (needsRef && refSet.empty()) return 0;

  // Other entities in draw order, with their keys.
  std::vector<std::pair<double, Handle>> others;
  for (const auto& e : doc_->entitiesInDrawOrder())
    if (!movedSet.count(e->handle)) others.emplace_back(doc_->drawKey(e->handle), e->handle);
  std::vector<double> keys;
  for (const auto& o : others) keys.push_back(o.first);
  std::sort(keys.begin(), keys.end());
  auto nextAbove = [&](double s) -> std::optional<double> {
    // Strictly greater, so entities that share the key `s` all stay below the gap.
    auto it = std::upper_bound(keys.begin(), keys.end(), s);
    if (it == keys.end()) return std::nullopt;
    return *it;
  };
  // Lower and upper ends of the gap; an end left empty is open and is filled in after the switch.
  std::optional<double> s, c;
  switch (where) {
    case DrawOrderMove::Front:
      if (!keys.empty()) s = keys.back();
      break;
    case DrawOrderMove::Back:
      if (!keys.empty()) c = keys.front();
      break;
    case DrawOrderMove::Above: {
      double top = -std::numeric_limits<double>::infinity();
      // The highest reference counts, so the moved entities end up above all of them.
      for (const auto& h : refSet) top = std::max(top, doc_->drawKey(h));
      s = top;
      c = nextAbove(top);
      break;
    }
    case DrawOrderMove::Under: {
      double low = std::numeric_limits<double>::infinity();
      for (const auto& h : refSet) low = std::min(low, doc_->drawKey(h));
      // First key not below the lowest reference; the one before it, if there is one, is the lower
      // end of the gap.
      auto it = std::lower_bound(keys.begin(), keys.end(), low);
      if (it != keys.begin()) {
        s = *(it - 1);
        c = nextAbove(*s);
      } else {
        c = low;
      }
      break;
    }
  }
  const double n = static_cast<double>(moved.size());
  // An open end is set n + 1 away, which makes the step 1. To the front of key 7, two entities get
  // 8 and 9; to its back, 5 and 6. In an otherwise empty drawing they get 1 and 2.
  if (!s && !c) {
    s = 0;
    c = n + 1;
  } else if (!c) {
    c = *s + n + 1;
  } else if (!s) {
    s = *c - (n + 1);
  }
  // Three entities between 4 and 5 get 4.25, 4.5 and 4.75.
  const double step = (*c - *s) / (n + 1);
  // Repeated moves into one place keep shrinking the gap. The limit grows with the size of the
  // keys, because doubles lie further apart there and keys too close together would coincide.
  if (step >= 1e-7 * std::max({1.0, std::fabs(*s), std::fabs(*c)})) {
    for (std::size_t i = 0; i < moved.size(); ++i)
      setDrawKey(moved[i], *s + step * static_cast<double>(i + 1));
    return static_cast<int>(moved.size());
  }
  // No room: renumber everything.
  std::vector<Handle> order;
  // Entities up to the lower end come first, then the moved ones, then the rest, numbered from 0.
  // With other keys 1, 2, 2, 5 and a lower end of 2, one moved entity gets 3 and the last gets 4.
  std::size_t i = 0;
  while (i < others.size() && !(others[i].first > *s)) order.push_back(others[i++].second);
  for (const auto& h : moved) order.push_back(h);
  for (; i < others.size(); ++i) order.push_back(others[i].second);
  for (std::size_t k = 0; k < order.size(); ++k) setDrawKey(order[k], static_cast<double>(k));
  return static_cast<int>(moved.size());
}

// ---- Header and annotation scale ------------------------------------------------------------

void Transaction::setHeader(Header header) {
  record(Change::header(doc_->headerPtr(), std::make_shared<const Header>(std::move(header))));
}

void Transaction::setHeader(const std::function<void(Header&)>& change) {
  Header h = doc_->header();
  // The callback edits a copy, so nothing is recorded if it throws.
  change(h);
  setHeader(std::move(h));
}

// Rescales the annotative entities that belong to no layout and aren't at this scale yet, and
// returns their number. The header change is recorded even when that is 0.
int Transaction::setAnnotationScale(double scale) {
  setHeader([&](Header& h) { h.cannoscale = scale; });
  std::vector<EntityPtr> rescale;
  for (const auto& s : doc_->d_->c.store.slots())
    if (s.entity && !s.entity->layout() && s.entity->anno() && *s.entity->anno() != scale)
      rescale.push_back(s.entity);
  for (const auto& e : rescale) put(rescaleAnnotative(*e, scale));
  return static_cast<int>(rescale.size());
}

}  // namespace tessaro
