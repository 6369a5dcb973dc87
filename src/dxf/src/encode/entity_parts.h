// The per-type encoders behind encodeEntity.
#pragma once

#include <string>

#include "encode/entity_encoder.h"

namespace tessaro::dxfenc {

enum class TextForm { Text, AttDef, Attrib };

// The left end of the baseline of an aligned TEXT, where DXF wants the first point.
Point2 textBaselineStart(const TextFields& t);
// An attribute kept in the block frame of its insert, brought to world.
Attrib attribToWorld(const Attrib& a, const Insert& ins, Point2 base);

void writeTextCodes(EncodeContext& ctx, const Entity& e, const TextFields& t, TextForm form,
                    const std::string* prompt, const std::string* tag, int flags);

void encodeLine(EncodeContext& ctx, const Entity& e, const Line& l, const std::string& h);
void encodePoint(EncodeContext& ctx, const Entity& e, const Point& p, const std::string& h);
void encodeXLine(EncodeContext& ctx, const Entity& e, const XLine& x, const std::string& h);
void encodeCircle(EncodeContext& ctx, const Entity& e, Point2 c, double r, const Arc* arc,
                  const std::string& h);
void encodeEllipse(EncodeContext& ctx, const Entity& e, const Ellipse& el, const std::string& h);
void encodeLwPolyline(EncodeContext& ctx, const Entity& e, const LwPolyline& p,
                      const std::string& h);
void encodeSpline(EncodeContext& ctx, const Entity& e, const Spline& s, const std::string& h);
void encodeFace3D(EncodeContext& ctx, const Entity& e, const Face3D& f, const std::string& h);
void encodeText(EncodeContext& ctx, const Entity& e, const TextFields& t, const std::string& h);
void encodeAttDef(EncodeContext& ctx, const Entity& e, const AttDef& a, const std::string& h);
void encodeMText(EncodeContext& ctx, const Entity& e, const MText& m, const std::string& h);
void encodeInsert(EncodeContext& ctx, const Entity& e, const Insert& ins, const std::string& h,
                  const std::string& blockName, const std::string* xdict);
void encodeTolerance(EncodeContext& ctx, const Entity& e, const Tolerance& t, const std::string& h);
void encodeLeader(EncodeContext& ctx, const Entity& e, const Leader& l, const std::string& h);

void encodeHatch(EncodeContext& ctx, const Entity& e, const Hatch& hatch, const std::string& h);
void encodeWipeout(EncodeContext& ctx, const Entity& e, const Hatch& hatch, const std::string& h);
void encodeImage(EncodeContext& ctx, const Entity& e, const Image& img, const std::string& h);
void encodeViewport(EncodeContext& ctx, const Entity& e, const Viewport& v, int id,
                    const std::string& h);
void encodeMLeader(EncodeContext& ctx, const Entity& e, const MLeader& m, const std::string& h);
void encodePolyline3D(EncodeContext& ctx, const Entity& e, const Polyline3D& p,
                      const std::string& h);
void encodeMesh(EncodeContext& ctx, const Entity& e, const Mesh& m, const std::string& h);
void encodeSolid(EncodeContext& ctx, const Entity& e, const SolidBody& s, bool region,
                 const std::string& h);
void encodeRaw(EncodeContext& ctx, const Entity& e, const Raw& r, const std::string& h);
void encodeDimension(EncodeContext& ctx, const Entity& e, const Dimension& d, const std::string& h);

// Release 12 forms of the entities that release 12 does not have.
void encodeR12(EncodeContext& ctx, const Entity& e);

// Mesh chunks: polyface polylines of at most 32767 vertices.
struct MeshChunk {
  std::vector<int> vertices;              // mesh vertex indices in order of first use
  std::vector<std::array<int, 3>> faces;  // 1-based within the chunk
  std::vector<std::array<bool, 3>> visible;
};
std::vector<MeshChunk> meshChunks(const Mesh& m);

}  // namespace tessaro::dxfenc
