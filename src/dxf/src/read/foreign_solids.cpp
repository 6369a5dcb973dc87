#include "tessaro/dxf/foreign_solids.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "tessaro/base/i18n.h"
#include "tessaro/dxf/group.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {

TESSARO_TRANSLATIONS(
    dxfForeignSolids,
    {
        {"Convirtiendo un sólido 3D de otro programa…",
         "Converting a 3D solid from another program…"},
        {"Convirtiendo {n} sólidos 3D de otro programa…",
         "Converting {n} 3D solids from another program…"},
        {"{what} en sólidos de Tessaro: se pueden ver y editar.",
         "{what} into Tessaro solids: they can be viewed and edited."},
        {"Un sólido 3D de otro programa convertido", "One 3D solid from another program converted"},
        {"{n} sólidos 3D de otro programa convertidos",
         "{n} 3D solids from another program converted"},
        {"{n} sólidos 3D de otro programa no se han podido convertir: no se muestran, pero se "
         "conservan intactos al guardar.",
         "{n} 3D solids from another program could not be converted: they are not shown, but are "
         "kept intact on saving."},
        {"{n} sólidos 3D de otro programa no se han podido convertir: no se muestran y se perderán "
         "al guardar.",
         "{n} 3D solids from another program could not be converted: they are not shown and will "
         "be lost on saving."},
    });

namespace {

// The shape text as a saved file gives it back (its lines without trailing blanks), so that
// the record stays the same through a save and an open.
std::string savedForm(const std::string& brep) {
  std::string out;
  out.reserve(brep.size());
  std::size_t start = 0;
  while (start <= brep.size()) {
    std::size_t end = brep.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = brep.size();
    std::size_t stop = end;
    while (stop > start && (brep[stop - 1] == ' ' || brep[stop - 1] == '\r')) --stop;
    out.append(brep, start, stop - start);
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// A coordinate as a saved file gives it back (the file's numbers have no exponent, so the
// smallest values keep 16 decimals, and -0 is written as 0).
double savedForm(double v) {
  const std::string text = formatDxfReal(v);
  double back = v;
  std::from_chars(text.data(), text.data() + text.size(), back);
  return back;
}

// The solid's bodies as the program's records, or nothing when the engine could not import
// any that fits the entity.
std::optional<std::vector<SolidBody>> importBodies(const DxfAcisSolid& a) {
  try {
    const std::shared_ptr<SolidEngine> engine = solidEngine();
    const std::vector<ImportedBody> bodies = engine->get(engine->importStep(a.step));
    std::vector<SolidBody> out;
    for (const ImportedBody& b : bodies) {
      if (!b.solid && a.dxfType != "REGION") continue;
      const SolidView view = engine->get(engine->view(b.brep));
      SolidBody body;
      body.brep = savedForm(b.brep);
      body.m[12] = savedForm(b.origin.x);
      body.m[13] = savedForm(b.origin.y);
      body.m[14] = savedForm(b.origin.z);
      Wire wire;
      for (std::size_t k = 0; k < view.edgeStarts.size(); ++k) {
        const auto first = std::size_t(view.edgeStarts[k]) * 3;
        const auto last = k + 1 < view.edgeStarts.size() ? std::size_t(view.edgeStarts[k + 1]) * 3
                                                         : view.edgePoints.size();
        if (first >= last || last > view.edgePoints.size()) continue;
        std::vector<double>& line = wire.emplace_back();
        for (std::size_t i = first; i < last; ++i) line.push_back(savedForm(view.edgePoints[i]));
      }
      body.wire = std::move(wire);
      out.push_back(std::move(body));
    }
    if (out.empty()) return std::nullopt;
    return out;
  } catch (const std::exception&) {
    return std::nullopt;  // refused, failed, or a reply that is not what was asked
  }
}

// Where a prepared solid stands: its block ("" for the drawing) and its handle.
using SolidKey = std::pair<std::string, Handle>;

// The bodies each prepared solid became, or nothing when it could not be converted.
using Outcomes = std::map<SolidKey, std::optional<std::vector<SolidBody>>>;

class Replacer {
 public:
  Replacer(const Outcomes& outcomes, std::uint64_t& seed, ForeignSolidsReport& report)
      : outcomes_(outcomes), seed_(seed), report_(report) {}

  // The entities of a list with the prepared solids of `block` replaced and every insert's
  // block rewritten; nothing when nothing changed.
  std::optional<std::vector<EntityPtr>> list(const std::vector<EntityPtr>& in,
                                             const std::string& block, int depth) {
    std::optional<std::vector<EntityPtr>> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      std::vector<EntityPtr> with;
      if (!replace(*in[i], block, depth, with)) {
        if (out) out->push_back(in[i]);
        continue;
      }
      if (!out) out.emplace(in.begin(), in.begin() + std::ptrdiff_t(i));
      out->insert(out->end(), with.begin(), with.end());
    }
    return out;
  }

  BlockPtr block(const BlockPtr& b, int depth) {
    if (!b) return b;
    if (const auto it = blocks_.find(b.get()); it != blocks_.end()) return it->second;
    blocks_[b.get()] = b;  // an insert of the block inside itself keeps the block as it was
    BlockPtr result = b;
    if (depth < kMaxDepth) {
      if (auto entities = list(b->entities, b->name, depth + 1)) {
        auto copy = std::make_shared<Block>(*b);
        copy->entities = std::move(*entities);
        result = std::move(copy);
      }
    }
    blocks_[b.get()] = result;
    return result;
  }

 private:
  static constexpr int kMaxDepth = 64;

  // False when the entity stays as it is; otherwise `out` holds what takes its place.
  bool replace(const Entity& e, const std::string& blockName, int depth,
               std::vector<EntityPtr>& out) {
    if (const Raw* raw = e.as<Raw>()) {
      const auto it = outcomes_.find({blockName, e.handle});
      if (it == outcomes_.end()) return false;
      const std::optional<std::vector<SolidBody>>& bodies = it->second;
      // Counted once, also when two copies of a block hold it.
      const bool first = counted_.insert(it->first).second;
      if (!bodies) {
        const bool keep = !raw->pairs->empty() || raw->children;
        if (first) ++(keep ? report_.kept : report_.lost);
        return !keep;  // removed when there is nothing to keep
      }
      for (std::size_t k = 0; k < bodies->size(); ++k) {
        Entity copy = e;
        if (k > 0) copy.handle = Handle::fromNumber(seed_++);
        if (raw->dxfType == "REGION")
          copy.set(Region{(*bodies)[k]});
        else
          copy.set(Solid3D{(*bodies)[k]});
        out.push_back(std::make_shared<const Entity>(std::move(copy)));
      }
      if (first) ++report_.converted;
      return true;
    }
    if (const Insert* insert = e.as<Insert>()) {
      const BlockPtr b = block(insert->block, depth);
      if (b == insert->block) return false;
      Entity copy = e;
      copy.edit<Insert>().block = b;
      out.push_back(std::make_shared<const Entity>(std::move(copy)));
      return true;
    }
    return false;
  }

  const Outcomes& outcomes_;
  std::uint64_t& seed_;
  ForeignSolidsReport& report_;
  std::unordered_map<const Block*, BlockPtr> blocks_;
  std::set<SolidKey> counted_;
};

}  // namespace

ForeignSolidsReport convertForeignSolids(DxfReadResult& r,
                                         const std::function<void(const std::string&)>& log) {
  ForeignSolidsReport report;
  if (r.acis.empty()) return report;
  const int n = static_cast<int>(r.acis.size());
  log(n == 1 ? t("Convirtiendo un sólido 3D de otro programa…")
             : t("Convirtiendo {n} sólidos 3D de otro programa…", {{"n", n}}));
  Outcomes outcomes;
  for (const DxfAcisSolid& a : r.acis) outcomes[{a.block, a.handle}] = importBodies(a);
  Replacer replacer(outcomes, r.handleSeed, report);
  if (auto entities = replacer.list(r.entities, "", 0)) r.entities = std::move(*entities);
  for (BlockPtr& b : r.blocks) b = replacer.block(b, 0);
  r.acis.clear();
  r.acisSolids.reset();
  if (report.converted > 0) {
    const std::string what =
        report.converted == 1
            ? t("Un sólido 3D de otro programa convertido")
            : t("{n} sólidos 3D de otro programa convertidos", {{"n", report.converted}});
    log(t("{what} en sólidos de Tessaro: se pueden ver y editar.", {{"what", what}}));
  }
  if (report.kept > 0)
    r.warnings.push_back(
        t("{n} sólidos 3D de otro programa no se han podido convertir: no se muestran, pero se "
          "conservan intactos al guardar.",
          {{"n", report.kept}}));
  if (report.lost > 0)
    r.warnings.push_back(
        t("{n} sólidos 3D de otro programa no se han podido convertir: no se muestran y se "
          "perderán al guardar.",
          {{"n", report.lost}}));
  return report;
}

DxfReadStep foreignSolidConversion(std::function<void(const std::string&)> log) {
  return [log = std::move(log)](DxfReadResult& r) { convertForeignSolids(r, log); };
}

}  // namespace tessaro
