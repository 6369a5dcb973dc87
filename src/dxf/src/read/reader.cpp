/*
 * Turns the bytes or text of a DXF file into a DxfReadResult. readDxfBytes decodes what is not
 * plain ASCII, readDxf evens out lone-CR line ends, and run() does the reading proper on one
 * shared State. It first walks the sections, collecting entities, blocks and records in file
 * order. Then it runs passes whose order matters, because solids and paper-space owners point at
 * entities by position: spare handles, solids, insert resolution, layouts, warnings. Inserts carry
 * just a block name until Resolver gives them the finished block.
 */
#include "tessaro/dxf/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>

#include "decode/util.h"
#include "read/state.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "tessaro/dxf/codepage.h"

namespace tessaro {

TESSARO_TRANSLATIONS(dxfReader, {
    {"{n} inserciones de bloques que no existen en el archivo se han omitido.",
     "{n} inserts of blocks that do not exist in the file were left out."},
    {"{total} objetos todavía no compatibles ({list}) no se muestran, pero se conservan intactos "
     "al guardar.",
     "{total} objects not supported yet ({list}) are not shown, but are kept intact on saving."},
    {"{total} objetos todavía no compatibles ({list}) no se muestran y se perderán al guardar.",
     "{total} objects not supported yet ({list}) are not shown and will be lost on saving."},
    {"Fuentes SHX sustituidas por una TTF equivalente: {fonts}. El texto se ve parecido, pero no "
     "idéntico.",
     "SHX fonts replaced by an equivalent TTF: {fonts}. The text looks similar, but not "
     "identical."},
    {"DXF no válido: el archivo está vacío.", "Invalid DXF: the file is empty."},
    {"DXF no válido: el archivo no tiene ninguna sección (SECTION).",
     "Invalid DXF: the file has no section (SECTION)."},
});

namespace dxfread {

// Changes a to z and leaves other bytes alone, so the result does not depend on the locale and
// multi-byte characters survive.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// The result points into the caller's characters, so those must outlive it. A carriage return is
// cut at the end only, where a CR LF line leaves one.
std::string_view trimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Gives 0 for empty text, a character that is not a hex digit, or more than 16 digits, so a caller
// cannot tell these from a real zero. Sixteen digits fill 64 bits exactly, which is why the sum
// cannot overflow. "1F" gives 1 * 16 + 15 = 31.
std::uint64_t hexNumber(std::string_view s) {
  s = trimView(s);
  if (s.empty() || s.size() > 16) return 0;
  std::uint64_t n = 0;
  for (char c : s) {
    int h;
    if (c >= '0' && c <= '9') h = c - '0';
    else if (c >= 'a' && c <= 'f') h = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') h = c - 'A' + 10;
    else return 0;
    n = n * 16 + static_cast<std::uint64_t>(h);
  }
  return n;
}

namespace {

bool isEndsec(const DxfPairRef& p) { return p.code == 0 && upperAscii(trimView(p.value)) == "ENDSEC"; }

// Consumes the ENDSEC as well, leaving the stream on the pair after it; without an ENDSEC it runs
// to the end of the pairs.
void skipSection(State& st) {
  while (!st.stream.done()) {
    const bool end = isEndsec(st.stream.peek());
    st.stream.advance();
    if (end) return;
  }
}

void count(std::map<std::string, int>& m, const std::string& key) { ++m[key]; }

// Adds an entity read in ENTITIES (or a paper-space block) to the drawing list.
void addDrawingEntity(State& st, Entity e, std::optional<std::string> owner, int solid) {
  const Handle h = e.handle;
  // An entity with no handle, or with one already taken, is set aside, and run() numbers it once
  // the highest handle in the file is known. The first holder keeps its handle. The three
  // set-aside lists run in parallel and must grow together.
  const bool fresh = !h.empty() && st.usedHandles.insert(h);
  if (!fresh) {
    st.setAside.push_back(std::move(e));
    st.setAsideOwners.push_back(std::move(owner));
    st.setAsideSolid.push_back(solid);
    return;
  }
  if (h.isNumber()) st.highestHandle = std::max(st.highestHandle, h.number());
  // The position is noted before the push, while size() is still the index the entity is about to
  // get. Block -1 stands for the drawing itself.
  if (solid >= 0) {
    st.solids[static_cast<size_t>(solid)].block = -1;
    st.solids[static_cast<size_t>(solid)].index = st.entities.size();
  }
  if (owner) st.paperOwners.emplace_back(st.entities.size(), std::move(*owner));
  st.entities.push_back(std::make_shared<const Entity>(std::move(e)));
}

// Entities of a block go straight into its definition, with no check for repeated handles and no
// use of the owner. The solid's note, if there is one, learns here where its entity ended up.
void addEntity(State& st, Entity e, int block, const std::optional<std::string>& owner, int solid) {
  if (block >= 0) {
    BlockDef& b = st.blocks[static_cast<size_t>(block)];
    if (solid >= 0) {
      st.solids[static_cast<size_t>(solid)].block = block;
      st.solids[static_cast<size_t>(solid)].index = b.entities.size();
    }
    b.entities.push_back(std::move(e));
    return;
  }
  addDrawingEntity(st, std::move(e), owner, solid);
}

// Files the insert that was waiting for its attributes, with the block and owner noted when it was
// read, not those of the object that ends the wait. Does nothing when no insert waits, so it can
// be called at every possible end of a run.
void flushPending(State& st) {
  if (!st.pending) return;
  Entity e = std::move(*st.pending);
  st.pending.reset();
  if (!st.pendingAttribs.empty()) {
    e.edit<Insert>().attribs = std::move(st.pendingAttribs);
  }
  // A moved-from vector has no promised content, so it is emptied explicitly before the next
  // insert collects its attributes.
  st.pendingAttribs.clear();
  if (st.pendingXdict && !e.handle.empty()) st.insertXdicts[e.handle] = *st.pendingXdict;
  st.pendingXdict.reset();
  addEntity(st, std::move(e), st.pendingBlock, st.pendingOwner, -1);
  st.pendingOwner.reset();
}

// Reads the objects of ENTITIES or of one block definition up to `stop` (ENDSEC / ENDBLK).
// `block` is the block index, or -1 for the drawing; `owner` the paper-space owner record.
// Returns the type that ended the run ("ENDSEC", "ENDBLK", "EOF" or "" at the end of the pairs).
std::string readEntityObjects(State& st, int block, const std::optional<std::string>& blockOwner,
                              bool paperBlock) {
  const bool inBlock = block >= 0;
  while (!st.stream.done()) {
    st.stream.nextObject(st.obj);
    const std::string& type = st.obj.type;
    // The flush comes before the return so that an insert at the very end still lands in this
    // block or section and not in the next one.
    if (type == "ENDSEC" || type == "ENDBLK" || type == "EOF") {
      flushPending(st);
      if (type == "EOF") st.eof = true;
      return type;
    }
    // Paper space: code 67 = 1 in ENTITIES, or any entity of a *Paper_Space block.
    std::optional<std::string> owner = blockOwner;
    bool paper = paperBlock;
    // Code 67 is consulted only for the ENTITIES section; inside a paper-space block the owner
    // comes from the block record instead.
    if (!inBlock && !paperBlock && pairNumber(st.obj.pairs, 67) == 1) {
      paper = true;
      owner = upperAscii(trimView(pairString(st.obj.pairs, 330)));
    }
    const DxfDecodeContext ctx = st.context(inBlock, paper);
    DxfDecoded d = decodeDxfEntity(st.obj, st.stream, ctx);
    // Attributes skip the flush below, which keeps their insert waiting for more of them. One that
    // arrives with no insert waiting is dropped.
    if (d.kind == DxfDecodeKind::Attrib) {
      if (st.pending) st.pendingAttribs.push_back(std::move(*d.entity));
      continue;
    }
    // Any other object closes the attribute run, and flushing before it is added keeps the file's
    // order.
    flushPending(st);
    // Counts made inside a block stay with that block; addReferencedBlockCounts adds them to the
    // result only if the drawing uses the block.
    auto& unsupported = inBlock ? st.blocks[static_cast<size_t>(block)].unsupported : st.r.unsupported;
    auto& preserved = inBlock ? st.blocks[static_cast<size_t>(block)].preserved : st.r.preserved;
    switch (d.kind) {
      case DxfDecodeKind::Dropped:
        count(unsupported, d.countKey);
        break;
      case DxfDecodeKind::Skipped:
      case DxfDecodeKind::SeqEnd:
      case DxfDecodeKind::Attrib:
        break;
      case DxfDecodeKind::Preserved:
      case DxfDecodeKind::Entity: {
        int solid = -1;
        // The solid is noted before its entity has a place; addEntity or addDrawingEntity fills in
        // the block and index later. Such an entity is not counted as preserved here.
        if (d.acis) {
          NotedSolid s;
          s.dxfType = type;
          s.xdict = d.xdict;
          s.acis = std::move(*d.acis);
          s.pairsKept = !d.entity->get<Raw>().pairs->empty();
          st.solids.push_back(std::move(s));
          solid = static_cast<int>(st.solids.size() - 1);
        } else if (d.kind == DxfDecodeKind::Preserved) {
          count(preserved, d.countKey);
        }
        // Held back until flushPending, since its attributes follow as separate objects.
        if (d.pendingInsert) {
          st.pending = std::move(*d.entity);
          st.pendingXdict = d.xdict;
          st.pendingOwner = owner;
          st.pendingBlock = block;
          break;
        }
        if (d.xdict && !inBlock && d.entity->is<Insert>()) {
          st.insertXdicts[d.entity->handle] = *d.xdict;
        }
        addEntity(st, std::move(*d.entity), block, owner, solid);
        break;
      }
    }
  }
  flushPending(st);
  return "";
}

// "*U12" and "*u7" pass; "*U" has no digits and "*D3" has the wrong letter, so both fail.
bool isAnonymousU(std::string_view name) {
  if (name.size() < 3 || name[0] != '*' || (name[1] != 'U' && name[1] != 'u')) return false;
  for (size_t i = 2; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

bool startsWithCi(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && upperAscii(s.substr(0, prefix.size())) == upperAscii(prefix);
}

// Reads BLOCK objects until the section ends. readEntityObjects consumes each block's ENDBLK; any
// other ending means the section or the file is over, so the loop stops too.
void readBlocks(State& st) {
  while (!st.stream.done()) {
    st.stream.nextObject(st.obj);
    if (st.obj.type == "EOF") st.eof = true;
    if (st.obj.type == "ENDSEC" || st.obj.type == "EOF") return;
    if (st.obj.type != "BLOCK") continue;
    const std::string name = pairString(st.obj.pairs, 2);
    const int flags = dxfdecode::integer(st.obj.pairs, 70);
    const Point2 base{pairNumber(st.obj.pairs, 10), pairNumber(st.obj.pairs, 20)};
    std::optional<BlockXref> xref;
    // Bit 8 counts only together with bit 4: flags 12 give an overlay reference, flags 8 alone
    // give no reference at all.
    if (flags & 4) {
      BlockXref x;
      x.path = pairString(st.obj.pairs, 1);
      if (flags & 8) x.overlay = true;
      xref = std::move(x);
    }
    // Matches by prefix, so numbered paper spaces count too. Their entities join the drawing's own
    // list, tagged with the owner record, and no block definition is made.
    if (startsWithCi(name, "*Paper_Space")) {
      const std::string owner = upperAscii(trimView(pairString(st.obj.pairs, 330)));
      const std::string end = readEntityObjects(st, -1, owner, true);
      if (end != "ENDBLK") return;
      continue;
    }
    // "*U12" is kept whatever its flags, while other names starting with an asterisk are not.
    // "DOOR" with flags 0 is kept; with flag 16 or 32, or a bar in the name as in "SITE|DOOR", it
    // is kept only if it is an external reference itself.
    const bool keep = !name.empty() &&
                      (isAnonymousU(name) ||
                       (name[0] != '*' && (xref || (!(flags & (16 | 32)) &&
                                                    name.find('|') == std::string::npos))));
    BlockDef def;
    def.name = name;
    def.base = base;
    def.xref = xref;
    def.record = keptHandle(st, st.obj.pairs, 330);
    // The definition goes into the list before its contents are read, because the reader reaches
    // it by index. Even an unwanted block is read this way, to move the stream past it, and popped
    // afterwards.
    st.blocks.push_back(std::move(def));
    const int index = static_cast<int>(st.blocks.size() - 1);
    const std::string end = readEntityObjects(st, index, std::nullopt, false);
    if (!keep) {
      // Solids noted inside a block that is not kept are forgotten with it.
      for (NotedSolid& s : st.solids) {
        // The next block will reuse this index, so a note left unmarked would point into the wrong
        // block. -2 is neither a block nor the drawing.
        if (s.block == index) s.block = -2;
      }
      st.blocks.pop_back();
    }
    if (end != "ENDBLK") return;
  }
}

// ---- Block resolution ---------------------------------------------------------------------

struct Resolver {
  State& st;
  std::map<std::string, size_t> byName;  // upper-cased name → block index
  // Finished blocks by upper-cased name, so that all inserts of a block share one object and its
  // contents are resolved once.
  std::map<std::string, BlockPtr> done;
  // Names now being resolved further up the call chain; meeting one again means the block contains
  // itself.
  std::set<std::string> active;
  // Inserts left out. One inside a block counts once, however often that block is inserted.
  int missing = 0;

  explicit Resolver(State& s) : st(s) {
    // emplace ignores a key it already holds, so the first of several definitions with the same
    // name wins.
    for (size_t i = 0; i < st.blocks.size(); ++i) byName.emplace(dxfdecode::upper(st.blocks[i].name), i);
  }

  // Builds the block depth first, contents before the block itself. Returns null for an unknown
  // name, a cycle or nesting beyond 64. If A inserts B and B inserts A, resolving A reaches A
  // again while it is active: B is finished without that insert, and A is then finished with B
  // inside.
  BlockPtr resolve(const std::string& name, int depth) {
    const std::string key = dxfdecode::upper(name);
    if (auto it = done.find(key); it != done.end()) return it->second;
    auto def = byName.find(key);
    if (def == byName.end() || active.count(key) || depth > 64) return nullptr;
    active.insert(key);
    BlockDef& b = st.blocks[def->second];
    auto block = std::make_shared<Block>();
    block->name = b.name;
    block->base = b.base;
    block->xref = b.xref;
    block->handle = b.record;
    // An external reference keeps its path but gets no entities, even if the file lists some.
    if (!b.xref) {
      for (const Entity& e : b.entities) {
        std::optional<Entity> r = resolveInsert(e, depth + 1);
        if (r) block->entities.push_back(std::make_shared<const Entity>(std::move(*r)));
      }
    }
    active.erase(key);
    done[key] = block;
    return block;
  }

  // The entity with its block resolved; nothing when the block is missing (or a cycle).
  std::optional<Entity> resolveInsert(const Entity& e, int depth) {
    const Insert* ins = e.as<Insert>();
    if (!ins) return e;
    BlockPtr b = resolve(ins->block->name, depth);
    if (!b) {
      ++missing;
      return std::nullopt;
    }
    Entity out = e;
    Insert& edit = out.edit<Insert>();
    // The block must be set before the attributes are moved, as the move needs the block's base
    // point.
    edit.block = b;
    if (edit.attribs) moveAttribsIntoBlockFrame(out, edit);
    return out;
  }

  // Attribute positions are read in world terms; the record keeps them in the block frame.
  static void moveAttribsIntoBlockFrame(const Entity& owner, Insert& ins) {
    (void)owner;
    const double c = std::cos(ins.rot), s = std::sin(ins.rot);
    // Undoes the insert step by step: shift, turn back, divide by the scale, add the base. With
    // the insert at (10, 0), turned 90 degrees, scale 2 and base (0, 0), the world point (10, 4)
    // becomes (4, 0) after the turn and (2, 0) in the block.
    auto toBlock = [&](Point2 w) {
      const double dx = w.x - ins.p.x, dy = w.y - ins.p.y;
      const double rx = c * dx + s * dy, ry = -s * dx + c * dy;
      return Point2{rx / ins.sx + ins.block->base.x, ry / ins.sy + ins.block->base.y};
    };
    for (Entity& a : *ins.attribs) {
      Attrib& at = a.edit<Attrib>();
      at.p = toBlock(at.p);
      if (at.p2) at.p2 = toBlock(*at.p2);
      at.rot -= ins.rot;
      // The absolute value keeps the height positive in a mirrored insert. With sx 4 and sy 2, a
      // height of 5 becomes 2.5 and the width factor is halved, which cancels the uneven stretch.
      at.height /= std::fabs(ins.sy);
      if (ins.sx != 0) at.widthFactor *= std::fabs(ins.sy / ins.sx);
    }
  }
};

void addReferencedBlockCounts(State& st) {
  if (st.blocks.empty()) return;
  // Blocks referenced from the drawing, nested to depth 16.
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < st.blocks.size(); ++i) byName.emplace(dxfdecode::upper(st.blocks[i].name), i);
  // Makes each block count once, however many inserts lead to it, and also stops the walk at
  // cycles.
  std::set<size_t> seen;
  std::function<void(const Entity&, int)> visit = [&](const Entity& e, int depth) {
    const Insert* ins = e.as<Insert>();
    if (!ins || depth > 16) return;
    auto it = byName.find(dxfdecode::upper(ins->block->name));
    if (it == byName.end() || !seen.insert(it->second).second) return;
    for (const Entity& c : st.blocks[it->second].entities) visit(c, depth + 1);
  };
  for (const EntityPtr& e : st.entities) {
    if (e->is<Insert>()) visit(*e, 1);
  }
  for (size_t i : seen) {
    for (const auto& [k, n] : st.blocks[i].unsupported) st.r.unsupported[k] += n;
    for (const auto& [k, n] : st.blocks[i].preserved) st.r.preserved[k] += n;
  }
}

// A style with a font family is not SHX. Otherwise the file name decides, without its folder:
// "fonts\romans.shx" and a bare "romans" count, "arial.ttf" and an empty name do not.
bool isShxFont(const TextStyle& s) {
  if (s.family && !s.family->empty()) return false;
  std::string f = s.font;
  const size_t slash = f.find_last_of("/\\");
  if (slash != std::string::npos) f = f.substr(slash + 1);
  const size_t dot = f.rfind('.');
  if (dot == std::string::npos) return !f.empty();
  return upperAscii(f.substr(dot)) == ".SHX";
}

// Warns only about SHX styles that some text, attribute or block content really uses. The check up
// front spares the walk over all entities when no style has such a font.
void fontWarning(State& st) {
  if (std::none_of(st.r.textStyles.begin(), st.r.textStyles.end(),
                   [](const TextStylePtr& s) { return isShxFont(*s); })) {
    return;
  }
  std::set<std::string> used;
  auto note = [&](const Entity& e) {
    if (const TextFields* t = textFields(e)) used.insert(dxfdecode::upper(t->style.str()));
    if (const MText* m = e.as<MText>()) used.insert(dxfdecode::upper(m->style.str()));
    if (const Insert* ins = e.as<Insert>(); ins && ins->attribs) {
      for (const Entity& a : *ins->attribs) {
        if (const TextFields* t = textFields(a)) used.insert(dxfdecode::upper(t->style.str()));
      }
    }
  };
  for (const EntityPtr& e : st.entities) note(*e);
  for (const BlockDef& b : st.blocks) {
    for (const Entity& e : b.entities) note(e);
  }
  std::vector<std::string> fonts;
  for (const TextStylePtr& s : st.r.textStyles) {
    if (!used.count(dxfdecode::upper(s->name)) || !isShxFont(*s)) continue;
    std::string f = s->font;
    const size_t slash = f.find_last_of("/\\");
    if (slash != std::string::npos) f = f.substr(slash + 1);
    // Two styles with the same font file name list it once.
    if (std::find(fonts.begin(), fonts.end(), f) == fonts.end()) fonts.push_back(f);
  }
  if (fonts.empty()) return;
  std::string list;
  for (const std::string& f : fonts) list += (list.empty() ? "" : ", ") + f;
  st.r.warnings.push_back(t("Fuentes SHX sustituidas por una TTF equivalente: {fonts}. El texto se ve parecido, pero no idéntico.",
                            {{"fonts", list}}));
}

int total(const std::map<std::string, int>& m) {
  int n = 0;
  for (const auto& [k, v] : m) n += v;
  return n;
}

void run(State& st) {
  // A guess of one entity per 256 bytes, to save regrowing: 1 MiB of text reserves 4096 places.
  st.entities.reserve(st.text.size() / 256);
  prescanImages(st);
  bool anySection = false;
  while (!st.stream.done() && !st.eof) {
    const DxfPairRef& p = st.stream.peek();
    if (p.code != 0) {
      st.stream.advance();
      continue;
    }
    const std::string type = upperAscii(trimView(p.value));
    if (type == "EOF") break;
    st.stream.advance();
    if (type != "SECTION") continue;
    anySection = true;
    // A section without a name is not read; the loop passes over its objects until the next
    // SECTION.
    if (st.stream.done() || st.stream.peek().code != 2) continue;
    const std::string name = upperAscii(trimView(st.stream.peek().value));
    st.stream.advance();
    if (name == "HEADER") readHeader(st);
    else if (name == "TABLES") readTables(st);
    else if (name == "BLOCKS") readBlocks(st);
    else if (name == "ENTITIES") readEntityObjects(st, -1, std::nullopt, false);
    else if (name == "OBJECTS") readObjects(st);
    else if (name == "ACDSDATA") readAcdsData(st);
    else skipSection(st);
  }
  // What holds no section holds no drawing: it is refused rather than read as an empty one.
  if (!anySection) throw DocumentError(t("DXF no válido: el archivo no tiene ninguna sección (SECTION)."));
  // A file cut short may leave an insert waiting for its attributes.
  flushPending(st);

  // Set-aside entities get fresh handles after everything else, above the handles the
  // table records keep too.
  std::uint64_t next =
      std::max<std::uint64_t>({st.handSeed, st.highestHandle + 1, st.highestRecord + 1, 256});
  // With a seed of 0, highest handle 300 and highest record 290, numbering starts at 301. Two
  // set-aside entities get 301 and 302, and the drawing's seed becomes 303. They are appended, so
  // positions already noted stay valid.
  for (size_t i = 0; i < st.setAside.size(); ++i) {
    Entity& e = st.setAside[i];
    e.handle = Handle::fromNumber(next++);
    st.usedHandles.insert(e.handle);
    const int solid = st.setAsideSolid[i];
    if (solid >= 0) {
      st.solids[static_cast<size_t>(solid)].block = -1;
      st.solids[static_cast<size_t>(solid)].index = st.entities.size();
    }
    if (st.setAsideOwners[i]) st.paperOwners.emplace_back(st.entities.size(), *st.setAsideOwners[i]);
    st.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  }
  st.setAside.clear();
  st.r.handleSeed = next;

  // Has to come before inserts are dropped below: that shifts positions in the entity list, and
  // only the paper-space owners are renumbered for it.
  resolveSolids(st);
  if (st.viewports.size() >= 2) st.r.modelViewports = nlohmann::json(st.viewports);
  applyInsertExtensionData(st);
  applySortTables(st);

  // Blocks: every insert gets its resolved block; inserts of missing blocks go.
  Resolver res(st);
  std::vector<EntityPtr> kept;
  kept.reserve(st.entities.size());
  // Old position to new, SIZE_MAX for a dropped insert. If the second of three entities goes, the
  // table reads 0, SIZE_MAX, 1: the third one's owner moves to position 1 and the second one's is
  // discarded.
  std::vector<size_t> newIndex(st.entities.size(), SIZE_MAX);
  for (size_t i = 0; i < st.entities.size(); ++i) {
    const EntityPtr& e = st.entities[i];
    if (!e->is<Insert>()) {
      newIndex[i] = kept.size();
      kept.push_back(e);
      continue;
    }
    std::optional<Entity> r = res.resolveInsert(*e, 0);
    if (!r) continue;
    newIndex[i] = kept.size();
    kept.push_back(std::make_shared<const Entity>(std::move(*r)));
  }
  st.entities = std::move(kept);
  std::vector<std::pair<size_t, std::string>> owners;
  for (auto& [i, o] : st.paperOwners) {
    if (newIndex[i] != SIZE_MAX) owners.emplace_back(newIndex[i], std::move(o));
  }
  st.paperOwners = std::move(owners);
  // Names starting with an asterisk are left out of the block list, though inserts still hold such
  // blocks. Blocks nobody inserts are resolved here too and may add to the missing count, so the
  // warning about it comes later.
  for (const BlockDef& b : st.blocks) {
    if (!b.name.empty() && b.name[0] != '*') {
      if (BlockPtr p = res.resolve(b.name, 0)) st.r.blocks.push_back(p);
    }
  }
  addReferencedBlockCounts(st);
  fontWarning(st);
  if (res.missing > 0) {
    st.r.warnings.push_back(t("{n} inserciones de bloques que no existen en el archivo se han omitido.",
                              {{"n", res.missing}}));
  }
  resolveLayouts(st);
  // The list is moved away here, so passes that walk st.entities, such as fontWarning, must run
  // earlier.
  st.r.entities = std::move(st.entities);
  interpretRecords(st);
  collectGroups(st);
  if (!st.r.preserved.empty()) {
    st.r.warnings.push_back(t("{total} objetos todavía no compatibles ({list}) no se muestran, pero se conservan intactos al guardar.",
                              {{"total", total(st.r.preserved)}, {"list", dxfCountList(st.r.preserved)}}));
  }
  if (!st.r.unsupported.empty()) {
    st.r.warnings.push_back(t("{total} objetos todavía no compatibles ({list}) no se muestran y se perderán al guardar.",
                              {{"total", total(st.r.unsupported)}, {"list", dxfCountList(st.r.unsupported)}}));
  }
}

}  // namespace
}  // namespace dxfread

// Highest count first; equal counts stay alphabetical, as the map delivers them and the sort is
// stable. HATCH 2, MESH 5 and WIPEOUT 2 give "MESH ×5, HATCH ×2, WIPEOUT ×2".
std::string dxfCountList(const std::map<std::string, int>& counts) {
  std::vector<std::pair<std::string, int>> items(counts.begin(), counts.end());
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out;
  for (const auto& [type, n] : items) {
    if (!out.empty()) out += ", ";
    out += type + " ×" + std::to_string(n);
  }
  return out;
}

// Copies the members, so the result remains usable afterwards; version, warnings and model
// viewports are not part of the drawing data.
DrawingData DxfReadResult::drawingData() const {
  DrawingData d;
  d.entities = entities;
  d.layers = layers;
  d.linetypes = linetypes;
  d.blocks = blocks;
  d.textStyles = textStyles;
  d.dimStyles = dimStyles;
  d.header = header;
  d.handleSeed = handleSeed;
  return d;
}

namespace {

// Nothing but blanks, line breaks and NUL bytes.
bool blankText(std::string_view text) {
  // True for empty text as well, which makes a zero-byte file fail with the same message as one
  // full of blanks.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
}

// Whether the text's lines end in a lone CR (as old Macintosh programs wrote them): its first
// line break is a CR that no LF follows.
bool crLineEnds(std::string_view text) {
  // "0\rSECTION" qualifies, "0\r\nSECTION" does not, nor does text without a line break.
  const size_t at = text.find_first_of("\r\n");
  return at != std::string_view::npos && text[at] == '\r' &&
         (at + 1 == text.size() || text[at + 1] != '\n');
}

DxfReadResult readDxfLines(std::string_view text) {
  if (blankText(text)) throw DocumentError(t("DXF no válido: el archivo está vacío."));
  dxfread::State st(text);
  dxfread::run(st);
  return std::move(st.r);
}

}  // namespace

// Only lone-CR text pays for a copy, which stays alive until the reading is over.
DxfReadResult readDxf(std::string_view text) {
  if (!crLineEnds(text)) return readDxfLines(text);
  std::string lf(text);
  std::replace(lf.begin(), lf.end(), '\r', '\n');
  return readDxfLines(lf);
}

// Marked binary files go to the decoder even if every byte happens to be below 0x80.
DxfReadResult readDxfBytes(std::string_view bytes) {
  // Plain ASCII reads the same in every code page: no decoded copy is needed.
  bool ascii = !(bytes.size() >= 22 && bytes.substr(0, 18) == "AutoCAD Binary DXF");
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (ascii && end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // The mask picks the top bit of each of the eight bytes, so one test finds any byte of 0x80 or
    // more. memcpy allows the load at any alignment. Of 20 bytes, two words cover 16 and the loop
    // after this checks the last 4 singly.
    ascii = (word & 0x8080808080808080ull) == 0;
    p += 8;
  }
  while (ascii && p < end) ascii = static_cast<unsigned char>(*p++) < 0x80;
  if (ascii) return readDxf(bytes);
  const std::string text = decodeDxfBytes(bytes);
  return readDxf(text);
}

}  // namespace tessaro
