/*
 * Expands "%<name args>%" placeholders inside a text and checks the values they are replaced with.
 * The evaluation tests take their data from a FieldContext, which holds the file name, date, scale
 * and callbacks; a callback that returns nullopt makes the field show "####". A second group asks
 * fieldPropertyText for properties of real entities, including the conversion from drawing units.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/field_props.h"
#include "tessaro/geom/layout/fields.h"

namespace tessaro::layout {
namespace {

// A fixed date keeps the results the same on each run. The tm fields count years from 1900 and
// months from 0, so 2 stands for March.
FieldContext sampleContext() {
  FieldContext ctx;
  ctx.fileName = "planta.dxf";
  ctx.filePath = "/obras/planta.dxf";
  ctx.now.tm_year = 2026 - 1900;
  ctx.now.tm_mon = 2;  // March
  ctx.now.tm_mday = 7;
  ctx.now.tm_hour = 9;
  ctx.now.tm_min = 5;
  ctx.scaleText = "1:50";
  // Arguments arrive as handle, property, unit and decimals. Only the area of "1A" is known here,
  // with two decimals when none are given; the size checks must come before the indexing.
  ctx.prop = [](const FieldPlaceholder& ph) -> std::optional<std::string> {
    if (ph.args.size() >= 2 && ph.args[0] == "1A" && ph.args[1] == "area") {
      const int decimals = ph.args.size() >= 4 ? std::stoi(ph.args[3]) : 2;
      return formatFieldNumber(1.0, decimals);
    }
    return std::nullopt;
  };
  // Handlers are found by field name. For "%<recinto R1 nombre>%" args.at(1) is "nombre"; with
  // fewer arguments at() would throw.
  ctx.handlers["recinto"] = [](const FieldPlaceholder& ph) -> std::optional<std::string> {
    return "Salón " + ph.args.at(1);
  };
  return ctx;
}

TEST(LayoutFields, Evaluation) {
  const FieldContext ctx = sampleContext();
  // Field names ignore case, and quoted parts of a date format are copied as they are. An unknown
  // field or an unclosed "%<" stays in the text unchanged, while a known field without a value
  // becomes "####".
  struct Case {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"%<fecha>%", "07/03/2026"},
      {"Hoy es %<FECHA d 'de' MMMM>%.", "Hoy es 7 de marzo."},
      {"%<fecha yy-M-d HH:mm>%", "26-3-7 09:05"},
      {"%<fecha 'dd' dd>%", "dd 07"},
      {"%<archivo>%", "planta.dxf"},
      {"%<archivo completo>%", "/obras/planta.dxf"},
      {"%<archivo sinext>%", "planta"},
      {"Escala %<escala>%", "Escala 1:50"},
      {"A = %<prop 1A area m2 2>% m²", "A = 1,00 m²"},
      {"%<prop 1A area m2 0>%", "1"},
      {"%<prop FF area m2 2>%", "####"},
      {"%<prop 1A capa>%", "####"},
      {"%<recinto R1 nombre>%", "Salón nombre"},
      {"%<desconocido 1 2>% y %<", "%<desconocido 1 2>% y %<"},
      {"sin campos", "sin campos"},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluateField(c.formula, ctx), c.expected) << c.formula;
}

TEST(LayoutFields, DefaultsWithoutContext) {
  FieldContext ctx;
  EXPECT_EQ(evaluateField("%<archivo>%", ctx), "Dibujo1.dxf");
  EXPECT_EQ(evaluateField("%<archivo completo>%", ctx), "Dibujo1.dxf");
  // The prop callback is empty here, and calling an empty std::function would throw, so evaluation
  // has to check for it first.
  EXPECT_EQ(evaluateField("%<prop 1A area>%", ctx), "####");
}

TEST(LayoutFields, NumbersAndHandles) {
  EXPECT_EQ(formatFieldNumber(3.14159, 2), "3,14");
  EXPECT_EQ(formatFieldNumber(2.5, 12), "2,50000000");  // clamped to 8
  EXPECT_EQ(formatFieldNumber(-0.001, 2), "0,00");
  EXPECT_EQ(formatFieldNumber(7, -1), "7");
  EXPECT_EQ(formatFieldNumber(2.5, 0), "3");  // halves round away from zero
  // The double nearest to 2.675 is slightly below it, so rounding the stored value directly would
  // give 2,67.
  EXPECT_EQ(formatFieldNumber(2.675, 2), "2,68");
  // Handles are returned in upper case and in text order. The date field and the prop without
  // arguments contribute none.
  EXPECT_EQ(fieldHandles("x %<prop 1a area>% %<fecha>% %<recinto 2B>% %<prop>%"),
            (std::vector<std::string>{"1A", "2B"}));
}

}  // namespace
}  // namespace tessaro::layout

namespace tessaro::layout {
namespace {

// Puts a handle in front, so that the arguments have the same positions as in a parsed field. The
// entity is passed in directly, and insunits defaults to 4, millimetres.
std::optional<std::string> prop(const Entity& e, std::vector<std::string> args,
                                std::optional<int> insunits = 4) {
  args.insert(args.begin(), "1A");
  return fieldPropertyText(e, FieldPlaceholder{"prop", args, ""}, insunits);
}

TEST(LayoutFields, EntityProperties) {
  LwPolyline square;
  square.vertices = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
  square.closed = true;
  Entity sq(square);
  sq.layer = "PARCELAS";
  // 1000 · 1000 mm² is 1 m². Without a unit, as in the next check, the number stays in drawing
  // units.
  EXPECT_EQ(prop(sq, {"area", "m2", "2"}), "1,00");  // a millimetre drawing
  EXPECT_EQ(prop(sq, {"AREA"}), "1000000,00");
  EXPECT_EQ(prop(sq, {"perimetro", "m", "1"}), "4,0");
  EXPECT_EQ(prop(sq, {"capa"}), "PARCELAS");
  square.closed = false;
  EXPECT_EQ(prop(Entity(square), {"area", "m2"}), std::nullopt);  // open: no area
  const Entity circle(Circle{{0, 0}, 2});
  EXPECT_EQ(prop(circle, {"radio", "", "0"}), "2");
  EXPECT_EQ(prop(circle, {"diametro", "", "1"}), "4,0");
  EXPECT_EQ(prop(circle, {"longitud", "", "3"}), "12,566");
  // The length is 5 mm, which is 0.005 m.
  EXPECT_EQ(prop(Entity(Line{{0, 0}, {3, 4}, std::nullopt}), {"longitud", "m", "3"}), "0,005");
  EXPECT_EQ(prop(Entity(Line{}), {"radio"}), std::nullopt);
  Ellipse el;
  el.major = {2, 0};
  el.ratio = 0.5;
  EXPECT_EQ(prop(Entity(el), {"area", "", "4"}), "6,2832");  // π·2·1
  auto b = std::make_shared<Block>();
  b->name = "PUERTA";
  Insert in;
  in.block = b;
  EXPECT_EQ(prop(Entity(in), {"bloque"}), "PUERTA");
  EXPECT_EQ(prop(Entity(in), {"sx", "", "1"}), "1,0");  // from the property table
  // An unknown property gives nullopt and not an empty text, so a caller can tell it from a blank
  // value.
  EXPECT_EQ(prop(Entity(in), {"noexiste"}), std::nullopt);
}

}  // namespace
}  // namespace tessaro::layout
