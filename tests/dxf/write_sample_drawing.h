// A drawing holding every entity type, built in memory for the writer's tests.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "tessaro/core/drawing.h"

namespace tessaro::write_sample {

// Builds a drawing in memory for tests that write it, read it back or repeat its entities.
// withHandle stamps a handle and a layer on an entity and freezes it behind a shared const
// pointer, doorBlock makes the block that the insert refers to, and sampleDrawing joins them with
// layers, styles and header data. Handles come from a counter that starts at 0x100, so the order
// of the add calls fixes them. The group G1, the leader, the raw record and the handles looked up
// by the round-trip test rely on that order, so a new entity belongs at the end.
inline EntityPtr withHandle(Entity e, std::uint64_t h, const char* layer = "0") {
  e.handle = Handle::fromNumber(h);
  e.layer = layer;
  return std::make_shared<const Entity>(std::move(e));
}

// The line and the attribute definition take handles 1 and 2, well below the 0x100 where the
// sample's own entities start, so the two ranges do not meet.
inline BlockPtr doorBlock() {
  Block b;
  b.name = "PUERTA";
  b.base = {0, 0};
  Line l{{0, 0}, {10, 0}, std::nullopt};
  Entity le(l);
  le.handle = Handle::fromNumber(1);
  b.entities.push_back(std::make_shared<const Entity>(le));
  AttDef ad;
  ad.p = {1, 1};
  ad.text = "P1";
  ad.tag = "NUMERO";
  ad.prompt = "Número";
  ad.height = 1;
  Entity ae(ad);
  ae.handle = Handle::fromNumber(2);
  b.entities.push_back(std::make_shared<const Entity>(ae));
  return std::make_shared<const Block>(std::move(b));
}

// Every entity type, on layer "MUROS" unless said otherwise.
inline DrawingData sampleDrawing() {
  DrawingData d;
  Layer muros = newLayer("MUROS");
  muros.color = Color::aci(1);
  d.layers = {std::make_shared<const Layer>(newLayer("0")), std::make_shared<const Layer>(muros)};
  d.linetypes = builtinLinetypes();
  d.textStyles = {standardTextStyle()};
  d.dimStyles = {iso25DimStyle()};
  // The same pointer goes into the block list and into the insert below, so the insert refers to
  // the very block that the drawing holds.
  BlockPtr door = doorBlock();
  d.blocks = {door};
  Header header;
  nlohmann::json layouts = nlohmann::json::array();
  layouts.push_back({{"name", "Plano 1"}, {"paper", "A3"}, {"w", 420}, {"h", 297}});
  header.layouts = layouts;
  // G1 names the first two lines added below, 100 and 101. VACIO names only FFFF, which no entity
  // carries, so it is a group without living members.
  header.groups = nlohmann::json::array(
      {{{"name", "G1"}, {"handles", {"100", "101"}}}, {{"name", "VACIO"}, {"handles", {"FFFF"}}}});
  header.layerStates = nlohmann::json::array({{{"name", "Estado ñ"}}});
  d.header = header;
  // The seed must stay above the highest handle given out below, 127 in hexadecimal; adding
  // entities is free up to 3FF.
  d.handleSeed = 0x400;

  std::uint64_t h = 0x100;
  auto add = [&](Entity e, const char* layer = "MUROS") {
    // The current value of h is used and then raised by one, so each call takes exactly one
    // handle, whatever the entity's type.
    d.entities.push_back(withHandle(std::move(e), h++, layer));
  };
  add(Line{{0, 0}, {100, 50}, std::nullopt});               // 100
  add(Line{{0, 0}, {10, 0}, std::array<double, 2>{2, 3}});  // 101
  {
    Entity c(Circle{{50, 50}, 25});
    c.color = Color::rgb(200, 10, 10);
    add(c);  // 102
  }
  add(Arc{{10, 10}, 5, 0.5, 2.0});                                           // 103
  add(LwPolyline{{{0, 0, 0}, {10, 0, 0.5}, {10, 10, 0}}, true, 0.5});        // 104
  add(Point{{3, 4}, 1.5});                                                   // 105
  add(XLine{{0, 0}, {0.6, 0.8}, std::nullopt, std::nullopt, std::nullopt});  // 106
  add(XLine{{1, 1}, {1, 0}, true, std::nullopt, std::nullopt});              // 107
  add(Ellipse{{20, 20}, {10, 0}, 0.5, 0, 6.283185307179586});                // 108
  add(Ellipse{{20, 20}, {0, 8}, 0.25, 0.5, 3.0});                            // 109
  {
    Insert ins;
    ins.block = door;
    ins.p = {200, 100};
    ins.sx = ins.sy = 2;
    ins.rot = 0.5;
    Attrib a;
    // The attribute's point is in the block's frame and matches the definition in doorBlock. The
    // round-trip test expects (1, 1) back, not a point near the insert's (200, 100).
    a.p = {1, 1};
    a.text = "P7";
    a.tag = "NUMERO";
    a.height = 1;
    Entity ae(a);
    ins.attribs = std::vector<Entity>{ae};
    add(ins);  // 10A
  }
  {
    Text t;
    t.p = {5, 5};
    t.text = "Hola año";
    t.height = 2.5;
    t.rot = 0.25;
    add(t);  // 10B
    // The earlier add took a copy, so changing t now leaves 10B as it was and makes 10C a second,
    // aligned text at the same point.
    t.hAlign = 1;
    t.vAlign = 2;
    t.text = "Centro";
    add(t);  // 10C
  }
  {
    MText m;
    m.p = {0, 100};
    // 300 + 1 + 299 = 600 characters, too long for one 250-character DXF text chunk, so the writer
    // has to split it. The newline comes back as \P in the round-trip test.
    m.text = std::string(300, 'a') + "\n" + std::string(299, 'b');
    m.width = 50;
    m.attach = 7;
    add(m);  // 10D
  }
  {
    AttDef ad;
    ad.p = {7, 7};
    ad.tag = "SUELTO";
    ad.prompt = "Valor";
    ad.text = "x";
    add(ad);  // 10E
  }
  {
    Dimension dim;
    dim.kind = DimensionKind::Linear;
    dim.p1 = {0, 0};
    dim.p2 = {40, 0};
    dim.line = {20, 10};
    dim.style = iso25DimStyle();
    add(dim);  // 10F
    // One Dimension is reused for all six kinds, and fields not set again carry over: 110 keeps p1
    // (0, 0) and line (20, 10) from 10F.
    dim.kind = DimensionKind::Aligned;
    dim.p2 = {30, 40};
    add(dim);  // 110
    dim.kind = DimensionKind::Radius;
    // These points fit circle 102, centre (50, 50) and radius 25: p1 is the centre and p2 lies on
    // the circle. The diameter below moves p1 to (25, 50), the point opposite p2.
    dim.p1 = {50, 50};
    dim.p2 = {75, 50};
    dim.line = {80, 55};
    add(dim);  // 111
    dim.kind = DimensionKind::Diameter;
    dim.p1 = {25, 50};
    add(dim);  // 112
    dim.kind = DimensionKind::Angular;
    dim.center = Point2{0, 0};
    dim.p1 = {10, 0};
    dim.p2 = {0, 10};
    dim.line = {7, 7};
    add(dim);  // 113
    dim.kind = DimensionKind::Ordinate;
    // The centre was set for the angular kind only; without the reset it would carry over into the
    // ordinate dimension.
    dim.center.reset();
    dim.p1 = {15, 5};
    dim.p2 = {15, 20};
    dim.line = dim.p2;
    dim.xDatum = true;
    add(dim);  // 114
  }
  {
    Leader l;
    l.vertices = {{0, 0}, {5, 5}, {10, 5}};
    l.style = iso25DimStyle();
    // 10D is the multiline text added above, so the leader's annotation points at a real entity.
    l.annotation = Handle("10D");
    add(l);  // 115
  }
  {
    Hatch hs;
    hs.loops = std::vector<HatchLoop>{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
    add(hs);  // 116
    Hatch hp;
    hp.solid = false;
    hp.pattern = "ANSI31";
    hp.angle = 0;
    hp.scale = 1;
    hp.loops = std::vector<HatchLoop>{{{20, 0, 0}, {30, 0, 1}, {30, 10, 0}, {20, 10, 0}}};
    // The angle is a quarter of pi, and the offset is perpendicular to that direction: its length
    // is 2.245 times the square root of 2, about 3.175.
    hp.lines =
        std::vector<HatchLine>{{0.785398163397448, {0, 0}, {-2.2450640303, 2.2450640303}, {}}};
    add(hp);  // 117
    Hatch hg = hs;
    hg.gradient = HatchGradient{"LINEAR", Color::aci(5), Color::rgb(255, 255, 0), 0, std::nullopt};
    add(hg);  // 118
    Hatch wo = hs;
    wo.wipeout = true;
    add(wo);  // 119
  }
  {
    Spline s;
    s.degree = 3;
    s.ctrl = {{0, 0}, {10, 10}, {20, -10}, {30, 0}};
    // A spline needs as many knots as control points plus degree plus one: 4 + 3 + 1 = 8. The
    // weights go one to each control point.
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    s.weights = std::vector<double>{1, 2, 2, 1};
    s.fit = std::vector<Point2>{{0, 0}, {30, 0}};
    add(s);  // 11A
  }
  {
    MLeader m;
    m.leaders = {{{0, 0}, {10, 10}}};
    m.landing = {10, 10};
    m.dogleg = 2;
    m.gap = 0.5;
    m.text = "Nota";
    add(m);  // 11B
  }
  {
    Tolerance t;
    t.p = {50, 0};
    t.text = "{\\Fgdt;j}%%v0.1";
    add(t);  // 11C
  }
  {
    Image img;
    img.p = {0, 0};
    img.u = {0.1, 0};
    img.v = {0, 0.1};
    img.size = {640, 480};
    img.path = "fotos/plano.png";
    add(img);  // 11D
    img.p = {100, 0};
    img.clip = std::vector<Point2>{{0, 0}, {100, 0}, {100, 100}};
    add(img);  // 11E
  }
  add(Polyline3D{{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, false, true});                       // 11F
  // The fourth corner repeats the third, which makes the face a triangle.
  add(Face3D{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{1, 1, 0}}, 2});  // 120
  {
    Solid3D s;
    // The trailing blanks and the empty line are deliberate input: the round-trip test expects the
    // blanks gone and the empty line kept.
    s.brep = std::string("DBRep_DrawableShape\n  line with trailing   \n\nEND");
    s.wire = Wire{{0, 0, 0, 1, 0, 0, 1, 1, 0}};
    add(s);  // 121
  }
  {
    Mesh m;
    m.positions = std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Indices count points, not numbers: the twelve positions are four corners, and the two
    // triangles share the edge from 0 to 2.
    m.faces = std::vector<std::int32_t>{0, 1, 2, 0, 2, 3};
    m.wire = Wire{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}};
    add(m);  // 122
  }
  {
    SectionPlane sp;
    sp.live = true;
    sp.wire = Wire{{0, 0, 0, 5, 0, 0, 5, 3, 0}};
    add(sp);  // 123
  }
  {
    Raw r;
    r.dxfType = "TRACE";
    // The pairs carry their own handle and layer. The 124 must equal the counter's value at this
    // add, so it has to change if anything is inserted above; the layer VIEJA differs from the
    // MUROS that add sets on the entity.
    r.pairs =
        RawPairs{{5, "124"},  {330, "1F"}, {100, "AcDbEntity"}, {8, "VIEJA"}, {100, "AcDbTrace"},
                 {10, "0.0"}, {20, "0.0"}, {30, "0.0"},         {11, "1.0"},  {21, "0.0"},
                 {31, "0.0"}, {12, "0.0"}, {22, "1.0"},         {32, "0.0"},  {13, "1.0"},
                 {23, "1.0"}, {33, "0.0"}};
    add(r);  // 124
  }
  {
    Viewport vp;
    vp.c = {200, 150};
    vp.w = 100;
    vp.h = 80;
    vp.view = {50, 50};
    vp.scale = 0.5;
    Entity e(vp);
    // The name must match the layout declared in the header, or the viewport and the line after it
    // would refer to a sheet that does not exist.
    e.setLayout(Name("Plano 1"));
    add(e, "0");  // 125
    Entity t(Line{{10, 10}, {400, 10}, std::nullopt});
    t.setLayout(Name("Plano 1"));
    add(t, "0");  // 126
  }
  {
    Table t;
    t.p = {0, 300};
    t.cols = {20, 30};
    t.rows = {8, 6};
    // Two rows of two cells, matching the two heights and two widths above. They include an empty
    // cell, an accented letter and a line break inside a cell.
    t.cells = {{"Título", ""}, {"a\nb", "c"}};
    t.title = true;
    add(t);  // 127
  }
  return d;
}

}  // namespace tessaro::write_sample
