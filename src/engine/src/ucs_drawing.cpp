/*
 * Lets callers read and edit a drawing in a user coordinate system while the records beneath stay
 * in world coordinates. Entities go through toWorldRecord on their way into the transaction, and
 * whatever it returns comes back through toUcsRecord. UcsTransaction converts with its own ucs_ in
 * both directions, while UcsDrawing asks ucs() on each call.
 */
#include "tessaro/engine/ucs_drawing.h"

#include "entity_planes.h"

namespace tessaro {

using engine_detail::isWorld;
using engine_detail::toUcsRecord;
using engine_detail::toWorldRecord;

EntityPtr UcsTransaction::add(Entity entity) {
  return toUcsRecord(tx_.add(toWorldRecord(entity, ucs_)), ucs_);
}

EntityPtr UcsTransaction::addWithProps(Entity entity, const EntityProps& props) {
  // The common properties come from the current ones (then `props`), as for a plain add.
  const CurrentProps cur = tx_.doc().currentProps();
  // The five common properties of the entity passed in are overwritten: each comes from props, or
  // from the drawing's current value when props leaves it unset.
  entity.layer = props.layer.value_or(cur.layer);
  entity.color = props.color.value_or(cur.color);
  entity.linetype = props.linetype.value_or(cur.linetype);
  entity.ltscale = props.ltscale.value_or(cur.ltscale);
  entity.lineweight = static_cast<std::int16_t>(props.lineweight.value_or(cur.lineweight));
  return add(std::move(entity));
}

EntityPtr UcsTransaction::put(Entity entity) {
  return toUcsRecord(tx_.put(toWorldRecord(entity, ucs_)), ucs_);
}

EntityPtr UcsTransaction::put(const EntityPtr& entity) {
  // A null entity writes nothing and gives null back.
  if (!entity) return nullptr;
  return toUcsRecord(tx_.put(toWorldRecord(entity, ucs_)), ucs_);
}

bool UcsDrawing::isWorld() const {
  // The qualified name is needed because the member isWorld hides the free function here.
  return engine_detail::isWorld(ucs());
}

EntityPtr UcsDrawing::entity(const Handle& handle) const {
  return toUcsRecord(doc_.entity(handle), ucs());
}

std::vector<EntityPtr> UcsDrawing::entities() const {
  auto list = doc_.entities();
  if (isWorld()) return list;
  // Only the pointers in this local list are replaced, so the drawing's own list stays as it was.
  for (auto& e : list) e = toUcsRecord(e, ucs());
  return list;
}

std::vector<EntityPtr> UcsDrawing::entitiesInDrawOrder() const {
  auto list = doc_.entitiesInDrawOrder();
  if (isWorld()) return list;
  for (auto& e : list) e = toUcsRecord(e, ucs());
  return list;
}

EntityPtr UcsDrawing::toUcs(const EntityPtr& world) const {
  return toUcsRecord(world, ucs());
}
EntityPtr UcsDrawing::toWorld(const EntityPtr& local) const {
  return toWorldRecord(local, ucs());
}
Point3 UcsDrawing::toUcs(Point3 world) const {
  return engine_detail::toUcsPoint(ucs(), world);
}
Point3 UcsDrawing::toWorld(Point3 local) const {
  return engine_detail::toWorldPoint(ucs(), local);
}

}  // namespace tessaro
