/*
 * Turns one DXF object into a DxfDecoded by matching its type name and handing it to the decoder
 * for that kind. The helpers in dxfdecode build the outcomes: skipped, dropped under a key,
 * decoded as an entity, or preserved as raw pairs. A type that matches nothing ends as dropped
 * under its own name.
 */
#include "tessaro/dxf/decode_entity.h"

#include "decode/kinds.h"

namespace tessaro {

using namespace dxfdecode;

namespace dxfdecode {

// Default-constructed, so unlike dropped() it sets no key.
DxfDecoded skipped() { return {}; }

DxfDecoded dropped(std::string key) {
  DxfDecoded d;
  d.kind = DxfDecodeKind::Dropped;
  d.countKey = std::move(key);
  return d;
}

DxfDecoded entity(Entity e) {
  DxfDecoded d;
  d.kind = DxfDecodeKind::Entity;
  d.entity = std::move(e);
  return d;
}

// The raw copy comes first: when dxfRawPairs yields nothing, the object is reported as dropped
// under the same key. The common properties are read as well, so the entity has them beside its
// raw pairs.
DxfDecoded preserved(const DxfObject& obj, std::string key, std::vector<RawPairs> children,
                     bool withChildren) {
  std::optional<RawPairs> pairs = dxfRawPairs(obj);
  if (!pairs) return dropped(std::move(key));
  Entity e;
  readCommon(obj.pairs, e);
  Raw raw;
  raw.dxfType = obj.type;
  raw.pairs = std::move(*pairs);
  // Children passed in are ignored unless withChildren is true.
  if (withChildren) raw.children = std::move(children);
  e.set(std::move(raw));
  DxfDecoded d;
  d.kind = DxfDecodeKind::Preserved;
  d.entity = std::move(e);
  d.countKey = std::move(key);
  return d;
}

}  // namespace dxfdecode

DxfDecoded decodeDxfEntity(const DxfObject& o, DxfPairStream& stream,
                           const DxfDecodeContext& ctx) {
  const DxfPairIndex index(o.pairs);
  const std::string& t = o.type;
  // Switching on the first letter limits the string comparisons; an empty type goes to the default
  // case.
  switch (t.empty() ? '\0' : t[0]) {
    case 'L':
      if (t == "LINE") return decodeLine(o);
      if (t == "LWPOLYLINE") return decodeLwPolyline(o);
      if (t == "LEADER") return decodeLeader(o, ctx);
      break;
    case 'C':
      if (t == "CIRCLE") return decodeCircle(o, false);
      break;
    case 'A':
      if (t == "ARC") return decodeCircle(o, true);
      if (t == "ATTDEF") return decodeText(o, EntityType::AttDef);
      if (t == "ATTRIB") return decodeText(o, EntityType::Attrib);
      break;
    case 'P':
      if (t == "POINT") return decodePoint(o);
      // POLYLINE is given the stream because its vertices follow it as objects of their own.
      if (t == "POLYLINE") return decodePolyline(o, stream);
      break;
    case 'T':
      if (t == "TEXT") return decodeText(o, EntityType::Text);
      if (t == "TOLERANCE") return decodeTolerance(o, ctx);
      if (t == "TRACE") return preserved(o, t);
      break;
    case 'M':
      if (t == "MTEXT") return decodeMText(o);
      if (t == "MULTILEADER" || t == "MLEADER") return decodeMLeader(o, ctx);
      if (t == "MLINE") return preserved(o, t);
      break;
    case 'I':
      if (t == "INSERT") return decodeInsert(o, ctx);
      if (t == "IMAGE") return decodeImage(o, ctx);
      break;
    case 'E':
      if (t == "ELLIPSE") return decodeEllipse(o);
      break;
    case 'X':
      if (t == "XLINE") return decodeXLine(o);
      break;
    case 'R':
      // decodeXLine tells RAY from XLINE by o.type.
      if (t == "RAY") return decodeXLine(o);
      if (t == "REGION") return decodeSolid(o);
      break;
    case 'S':
      if (t == "SPLINE") return decodeSpline(o);
      if (t == "SOLID" || t == "SHAPE") return preserved(o, t);
      if (t == "SEQEND") {
        DxfDecoded d;
        d.kind = DxfDecodeKind::SeqEnd;
        return d;
      }
      break;
    case '3':
      if (t == "3DFACE") return decodeFace3D(o);
      if (t == "3DSOLID") return decodeSolid(o);
      break;
    case 'D':
      if (t == "DIMENSION") return decodeDimension(o, ctx);
      break;
    case 'H':
      if (t == "HATCH") return decodeHatch(o);
      break;
    case 'W':
      if (t == "WIPEOUT") return decodeWipeout(o);
      break;
    case 'V':
      if (t == "VIEWPORT") return decodeViewport(o, ctx);
      break;
    case 'B':
      if (t == "BODY") return decodeSolid(o);
      break;
    case 'O':
      if (t == "OLEFRAME" || t == "OLE2FRAME") return preserved(o, t);
      break;
    default:
      break;
  }
  // Known first letters with an unknown name also arrive here through break: LIGHT enters 'L',
  // matches nothing and is dropped as "LIGHT".
  return dropped(t);
}

}  // namespace tessaro
