// The drawing as a command sees it: in the coordinates of the current UCS.
//
// entity(), entities() and entitiesInDrawOrder() give records converted into the UCS;
// transact() hands the callback a UcsTransaction whose add() and put() take UCS records and
// store world ones. Everything else is the Drawing's own: drawing(), or doc->member().
// In the world UCS every conversion is the identity.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro {

class UcsTransaction {
 public:
  UcsTransaction(Transaction& tx, const Ucs& ucs) : tx_(tx), ucs_(ucs) {}

  // A new entity given in UCS coordinates; returns the stored record in UCS coordinates.
  template <class T>
  requires isEntityStruct<std::decay_t<T>> EntityPtr add(T&& data, const EntityProps& props = {}) {
    return addWithProps(Entity(std::forward<T>(data)), props);
  }
  EntityPtr add(Entity entity);
  EntityPtr put(Entity entity);
  EntityPtr put(const EntityPtr& entity);
  void remove(const Handle& handle) { tx_.remove(handle); }

  // The plain (world) transaction, for tables, the header and draw order.
  Transaction& world() { return tx_; }
  Transaction* operator->() { return &tx_; }
  Drawing& doc() const { return tx_.doc(); }
  const Ucs& ucs() const { return ucs_; }

 private:
  EntityPtr addWithProps(Entity entity, const EntityProps& props);
  Transaction& tx_;
  const Ucs& ucs_;
};

class UcsDrawing {
 public:
  UcsDrawing(Drawing& doc, std::function<const Ucs&()> ucs) : doc_(doc), ucs_(std::move(ucs)) {}

  Drawing& drawing() const { return doc_; }
  Drawing* operator->() const { return &doc_; }
  const Ucs& ucs() const { return ucs_(); }
  bool isWorld() const;

  EntityPtr entity(const Handle& handle) const;
  std::vector<EntityPtr> entities() const;
  std::vector<EntityPtr> entitiesInDrawOrder() const;

  // Conversions of records and points between the UCS and the world.
  EntityPtr toUcs(const EntityPtr& world) const;
  EntityPtr toWorld(const EntityPtr& local) const;
  Point3 toUcs(Point3 world) const;
  Point3 toWorld(Point3 local) const;

  template <class F>
  auto transact(std::string_view label, F&& fn) {
    return doc_.transact(label, [&](Transaction& tx) {
      UcsTransaction utx(tx, ucs());
      return fn(utx);
    });
  }

 private:
  Drawing& doc_;
  std::function<const Ucs&()> ucs_;
};

}  // namespace tessaro
