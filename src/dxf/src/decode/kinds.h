// The decoders of the entity kinds; each returns the decoded record or a decision.
#pragma once

#include "decode/util.h"

namespace tessaro::dxfdecode {

DxfDecoded skipped();
// key is the label the drop is counted under. Callers pass the object's own type or a broader
// label that covers several forms.
DxfDecoded dropped(std::string key);
DxfDecoded entity(Entity e);
// A preserved RAW record (or dropped when it cannot be kept).
DxfDecoded preserved(const DxfObject& obj, std::string key, std::vector<RawPairs> children = {},
                     bool withChildren = false);

DxfDecoded decodeLine(const DxfObject& o);
DxfDecoded decodePoint(const DxfObject& o);
DxfDecoded decodeXLine(const DxfObject& o);
DxfDecoded decodeCircle(const DxfObject& o, bool arc);
DxfDecoded decodeEllipse(const DxfObject& o);
DxfDecoded decodeText(const DxfObject& o, EntityType kind);
DxfDecoded decodeMText(const DxfObject& o);
DxfDecoded decodeLwPolyline(const DxfObject& o);
// Unlike the other decoders this one also consumes input: it expects the stream to stand just past
// the POLYLINE's own pairs, and reads the following VERTEX objects and their SEQEND. On return the
// stream is at the first object that is not part of the polyline.
DxfDecoded decodePolyline(const DxfObject& o, DxfPairStream& stream);
DxfDecoded decodeSpline(const DxfObject& o);
DxfDecoded decodeFace3D(const DxfObject& o);
DxfDecoded decodeInsert(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeDimension(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeLeader(const DxfObject& o, const DxfDecodeContext& ctx);
// ctx supplies the block records that turn an arrowhead handle into a block name. They may be
// null, in which case the arrow stays "closed".
DxfDecoded decodeMLeader(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeTolerance(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeHatch(const DxfObject& o);
DxfDecoded decodeWipeout(const DxfObject& o);
DxfDecoded decodeImage(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeViewport(const DxfObject& o, const DxfDecodeContext& ctx);
DxfDecoded decodeSolid(const DxfObject& o);

}  // namespace tessaro::dxfdecode
