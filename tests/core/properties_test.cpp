// The editable-property catalogue and the record-level operations.
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/core/entity_ops.h"
#include "tessaro/core/properties.h"

using namespace tessaro;

namespace {


// Reads a numeric property. A missing value records a failure and returns NAN, which equals
// nothing, so the caller's comparison fails too instead of dereferencing an empty optional. A
// property that holds another kind of value makes std::get throw.
double num(const Entity& e, std::string_view key) {
  auto v = propertyValue(e, key);
  EXPECT_TRUE(v) << key;
  return v ? std::get<double>(*v) : NAN;
}

// Copies the keys in catalogue order, so comparing the result checks the order as well as the
// contents.
std::vector<std::string> keys(EntityType t) {
  std::vector<std::string> out;
  for (const auto& d : entityProperties(t)) out.emplace_back(d.key);
  return out;
}

}  // namespace

TEST(Properties, CatalogueOrderAndAnnotationSuffix) {
  EXPECT_EQ(keys(EntityType::Line),
            (std::vector<std::string>{"ax", "ay", "bx", "by", "len", "ang"}));
  EXPECT_EQ(keys(EntityType::Text), (std::vector<std::string>{"text", "style", "h", "rot", "x", "y",
                                                              "just", "wf", "obl", "anno"}));
  EXPECT_EQ(keys(EntityType::AttDef),
            (std::vector<std::string>{"tag", "prompt", "text", "inv", "const", "style", "h", "rot",
                                      "x", "y"}));
  // Types with nothing to edit give an empty list, so callers can loop over the result without a
  // special case.
  EXPECT_TRUE(entityProperties(EntityType::Raw).empty());
  EXPECT_TRUE(entityProperties(EntityType::Mesh).empty());
  const PropertyDef* anno = findProperty(EntityType::Dimension, "anno");
  ASSERT_TRUE(anno);
  // Read-only entries can still be found and read; it is setting them that is refused.
  EXPECT_TRUE(anno->readOnly());
  EXPECT_EQ(anno->label, "Anotativo");
  Entity t(Text{});
  EXPECT_EQ(std::get<std::string>(anno->get(t)), "No");
  // The getter reads the scale from the record at call time, so the same definition now gives
  // another text.
  t.setAnno(50);
  EXPECT_EQ(std::get<std::string>(anno->get(t)), "Sí (1:50)");
}

TEST(Properties, SetsAndRefusals) {
  Ellipse el;
  // The major radius is 10 and the minor 10 × 0.5 = 5. That makes 4 too small for "a" and 11 too
  // large for "b" in the cases below.
  el.major = {10, 0};
  el.ratio = 0.5;
  LwPolyline two;
  two.vertices = {{0, 0, 0}, {1, 0, 0}};
  LwPolyline closedTwo = two;
  // Already closed with two vertices, to show that opening is accepted although closing such a
  // polyline is not.
  closedTwo.closed = true;
  Insert ins;
  AttDef att;
  att.tag = "A";
  Text text;
  text.text = "x";
  Image img;
  img.size = {100, 50};
  // A default hatch is solid and so has no pattern to scale.
  Hatch solid;

  // One attempt to set a property. The value carries its own kind, so a string "2" for a radius is
  // refused rather than converted.
  struct Case {
    const char* name;
    Entity e;
    const char* key;
    PropertyValue value;
    bool accepted;
  };
  const Case cases[] = {
      {"circle radius", Entity(Circle{}), "r", 2.0, true},
      {"circle zero radius", Entity(Circle{}), "r", 0.0, false},
      {"circle diameter", Entity(Circle{}), "d", -1.0, false},
      {"non-finite", Entity(Circle{}), "cx", INFINITY, false},
      {"nan", Entity(Circle{}), "cx", NAN, false},
      {"read-only", Entity(Circle{}), "area", 3.0, false},
      {"unknown key", Entity(Circle{}), "zz", 3.0, false},
      {"wrong kind of value", Entity(Circle{}), "r", std::string("2"), false},
      {"line zero length", Entity(Line{{0, 0}, {1, 0}}), "len", 0.0, false},
      {"close two vertices", Entity(two), "closed", true, false},
      {"open two vertices", Entity(closedTwo), "closed", false, true},
      {"negative width", Entity(two), "width", -1.0, false},
      {"major below minor", Entity(el), "a", 4.0, false},
      {"minor above major", Entity(el), "b", 11.0, false},
      {"insert zero scale", Entity(ins), "sx", 0.0, false},
      {"insert mirrored", Entity(ins), "sy", -1.0, true},
      {"tag with blank", Entity(att), "tag", std::string("a b"), false},
      {"empty text", Entity(text), "text", std::string(""), false},
      {"oblique 85", Entity(text), "obl", 85.0, false},
      {"oblique 84", Entity(text), "obl", -84.0, true},
      {"mtext spacing", Entity(MText{}), "ls", 4.5, false},
      {"image brightness", Entity(img), "brightness", 101.0, false},
      {"solid hatch scale", Entity(solid), "scale", 2.0, false},
  };
  // A refusal is an empty optional, not an exception. The case name is streamed because the loop
  // would otherwise not tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(applyProperty(c.e, c.key, c.value).has_value(), c.accepted) << c.name;
}

TEST(Properties, ValuesAfterSets) {
  // A LINE's length moves b along the line; its angle turns b about a.
  Entity line(Line{{1, 1}, {4, 5}});
  // From (1, 1) to (4, 5) is 3 across and 4 up, hence 5.
  EXPECT_DOUBLE_EQ(num(line, "len"), 5);
  // Twice the length doubles the offset from a: (1, 1) + 2 × (3, 4) = (7, 9).
  auto longer = applyProperty(line, "len", 10.0);
  EXPECT_NEAR(longer->get<Line>().b.x, 7, 1e-12);
  EXPECT_NEAR(longer->get<Line>().b.y, 9, 1e-12);
  // The length stays 5, so b ends up straight above a at (1, 1 + 5).
  auto turned = applyProperty(line, "ang", 90.0);
  EXPECT_NEAR(turned->get<Line>().b.x, 1, 1e-12);
  EXPECT_NEAR(turned->get<Line>().b.y, 6, 1e-12);
  EXPECT_EQ(line.get<Line>().b, (Point2{4, 5}));  // the original is untouched

  // A full-turn ARC.
  Entity arc(Arc{{0, 0}, 2, 1, 1});
  // Equal start and end angles mean a full turn, not an empty arc: 360 degrees, and 2π × 2 = 4π in
  // length.
  EXPECT_DOUBLE_EQ(num(arc, "sweep"), 360);
  EXPECT_DOUBLE_EQ(num(arc, "len"), 4 * std::numbers::pi);
  // The angle is given in degrees and stored in radians within one turn, so -90 becomes 270
  // degrees, or 1.5π.
  auto arc2 = applyProperty(arc, "end", -90.0);
  EXPECT_NEAR(arc2->get<Arc>().end, 1.5 * std::numbers::pi, 1e-12);

  // Ellipse major radius keeps the minor radius.
  Ellipse el;
  el.major = {0, 10};
  el.ratio = 0.5;
  // The minor radius is 5, so the stored ratio must drop to 5 / 20 = 0.25 to keep it. The
  // direction of the major axis, 90 degrees, does not change.
  auto el2 = applyProperty(Entity(el), "a", 20.0);
  EXPECT_DOUBLE_EQ(el2->get<Ellipse>().ratio, 0.25);
  EXPECT_DOUBLE_EQ(num(*el2, "b"), 5);
  EXPECT_DOUBLE_EQ(num(*el2, "rot"), 90);

  // Polyline with a half-circle bulge: length and area count the arc.
  LwPolyline p;
  // A bulge of 1 is a half circle. Two of them on a chord of 2 close into a circle of radius 1,
  // with length 2π and area π.
  p.vertices = {{0, 0, 1}, {2, 0, 1}};
  p.closed = true;
  EXPECT_NEAR(num(Entity(p), "len"), 2 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(num(Entity(p), "area"), std::numbers::pi, 1e-12);
  // An open polyline encloses nothing, so its area is 0 even with the same vertices.
  p.closed = false;
  EXPECT_EQ(num(Entity(p), "area"), 0);

  // ATTDEF tag upper-cased; invisibility bit.
  AttDef a;
  a.flags = attflag::kConstant;
  auto a2 = applyProperty(Entity(a), "tag", std::string("abc"));
  EXPECT_EQ(a2->get<AttDef>().tag, "ABC");
  // Applied to the result of the previous set: the invisible bit is added and the constant bit
  // must survive.
  auto a3 = applyProperty(*a2, "inv", true);
  EXPECT_EQ(a3->get<AttDef>().flags, attflag::kConstant | attflag::kInvisible);
  EXPECT_EQ(std::get<bool>(*propertyValue(*a3, "const")), true);

  // DIMENSION text: "<>" alone stores the empty text.
  Dimension d;
  // An aligned dimension measures the straight distance, 5 for an offset of 3 by 4. The value is
  // still measured after the text has been set.
  d.p2 = {3, 4};
  d.kind = DimensionKind::Aligned;
  auto d2 = applyProperty(Entity(d), "text", std::string("<>"));
  EXPECT_EQ(d2->get<Dimension>().text, "");
  EXPECT_DOUBLE_EQ(num(*d2, "value"), 5);
  EXPECT_EQ(std::get<std::string>(*propertyValue(*d2, "kind")), "Alineada");

  // VIEWPORT scale shown as 1:N.
  Viewport v;
  v.scale = 0.02;
  // The property is the inverse of the stored scale: 1 / 0.02 = 50 when read, and 100 is stored as
  // 0.01.
  EXPECT_DOUBLE_EQ(num(Entity(v), "scale"), 50);
  EXPECT_DOUBLE_EQ(applyProperty(Entity(v), "scale", 100.0)->get<Viewport>().scale, 0.01);

  // IMAGE width scales both pixel vectors; percentages are rounded.
  Image img;
  img.size = {100, 50};
  // The image is 100 pixels wide and 100 units before the set, so 200 is a factor of 2. Both pixel
  // vectors take it, which also turns the height from 50 into 100.
  auto img2 = applyProperty(Entity(img), "width", 200.0);
  EXPECT_EQ(img2->get<Image>().v, (Point2{0, 2}));
  EXPECT_DOUBLE_EQ(num(*img2, "height"), 100);
  EXPECT_EQ(applyProperty(Entity(img), "fade", 33.6)->get<Image>().fade, 34);
  // The property is the opposite of the stored flag, so false sets hidden.
  EXPECT_EQ(applyProperty(Entity(img), "shown", false)->get<Image>().hidden, true);

  // HATCH: a hole subtracts; a new pattern scale scales the stored lines.
  Hatch h;
  h.solid = false;
  h.pattern = "ANSI31";
  // The outer square covers 100 and the hole 2 × 2 = 4, which leaves 96.
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                   {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}};
  h.lines = std::vector<HatchLine>{{0.785, {0, 0}, {-1, 1}, {2, -1}}};
  EXPECT_DOUBLE_EQ(num(Entity(h), "area"), 96);
  // The hatch starts at scale 1, so setting 2 multiplies the offset and the dashes of the stored
  // line by 2.
  auto h2 = applyProperty(Entity(h), "scale", 2.0);
  EXPECT_EQ(h2->get<Hatch>().lines->front().offset, (Point2{-2, 2}));
  EXPECT_EQ(h2->get<Hatch>().lines->front().dashes, (std::vector<double>{4, -2}));
  EXPECT_EQ(h.lines->front().offset, (Point2{-1, 1}));  // shared payload untouched
  EXPECT_EQ(std::get<std::string>(*propertyValue(Entity(Hatch{}), "pattern")), "Sólido");
}

TEST(Records, AnnotativeRules) {
  MText m;
  m.height = 2;
  m.width = 10;
  // A new annotative record is sized from its paper height: 2 × 50 = 100.
  Entity made = makeAnnotative(Entity(m), 50);
  EXPECT_EQ(made.anno(), 50);
  EXPECT_EQ(made.get<MText>().height, 100);
  EXPECT_EQ(made.get<MText>().width, 10);  // a new MTEXT keeps its width
  // Going from 50 to 100 is a factor of 2 on the current sizes. Unlike the first tagging, this
  // also scales the width.
  Entity rescaled = rescaleAnnotative(made, 100);
  EXPECT_EQ(rescaled.get<MText>().height, 200);
  EXPECT_EQ(rescaled.get<MText>().width, 20);
  // Removing the tag leaves the sizes as they are, so the text does not jump on screen.
  Entity untagged = tagAnnotative(rescaled, false, 1);
  EXPECT_FALSE(untagged.anno());
  EXPECT_EQ(untagged.get<MText>().height, 200);

  Dimension d;
  DimStyle st;
  st.dimscale = 0;  // counts as 1
  d.style = std::make_shared<const DimStyle>(st);
  // The factor goes into the style, not into the dimension's own fields: 1 × 20 = 20. The result
  // gets a style of its own, because the original one is shared and must keep its 0.
  Entity dim = makeAnnotative(Entity(d), 20);
  EXPECT_EQ(dim.get<Dimension>().style->dimscale, 20);
  EXPECT_EQ(d.style->dimscale, 0);

  Table t;
  t.cols = {10, 20};
  t.rows = {5};
  // Tagging at 2 records the scale without touching the sizes; the step from 2 to 4 then doubles
  // columns and rows.
  Entity table = rescaleAnnotative(tagAnnotative(Entity(t), true, 2), 4);
  EXPECT_EQ(table.get<Table>().cols, (std::vector<double>{20, 40}));
  EXPECT_EQ(table.get<Table>().rows, (std::vector<double>{10}));
  // Not an annotation kind: nothing happens.
  EXPECT_FALSE(makeAnnotative(Entity(Line{}), 5).anno());
}

TEST(Records, AttributesJustificationAndInheritance) {
  Block b{"B"};
  AttDef asks;
  asks.tag = "NUM";
  asks.text = "1";
  asks.flags = attflag::kPreset;
  AttDef constant;
  constant.tag = "FIJO";
  constant.flags = attflag::kConstant;
  // One definition that needs a value, one constant and a plain line: just the first yields an
  // attribute.
  b.entities = {makeEntity(asks), makeEntity(constant), makeEntity(Line{})};
  // The value given for the tag, "7", wins over the definition's default "1", which the call
  // without values falls back to.
  auto attribs = defaultAttributes(b, {{"NUM", "7"}});
  ASSERT_EQ(attribs.size(), 1u);
  EXPECT_EQ(attribs[0].type(), EntityType::Attrib);
  EXPECT_EQ(attribs[0].get<Attrib>().text, "7");
  EXPECT_EQ(attribs[0].get<Attrib>().flags, attflag::kPreset);
  // The new attributes have no handle yet.
  EXPECT_TRUE(attribs[0].handle.empty());
  EXPECT_EQ(defaultAttributes(b)[0].get<Attrib>().text, "1");
  // A preset attribute takes its default without a question to the user.
  EXPECT_FALSE(attdefAsksUser(asks));
  // A definition turned into text shows its tag, whereas an attribute shows its value.
  EXPECT_EQ(attdefToText(Entity(asks)).get<Text>().text, "NUM");
  EXPECT_EQ(attribToText(attribs[0]).get<Text>().text, "7");

  EXPECT_EQ(justificationName(0, 0), "Izquierda");
  // The first number is the horizontal code and the second the vertical one. Pairs without a name
  // of their own, such as (4, 2), read as left.
  EXPECT_EQ(justificationName(5, 0), "Ajustado");
  EXPECT_EQ(justificationName(1, 2), "Medio centro");
  EXPECT_EQ(justificationName(2, 3), "Superior derecha");
  EXPECT_EQ(justificationName(4, 2), "Izquierda");
  EXPECT_EQ(attachmentName(8), "Inferior centro");

  Entity insert(Insert{});
  insert.handle = "2F";
  insert.layer = "MUROS";
  insert.color = Color::aci(3);
  insert.linetype = "DASHED";
  insert.lineweight = 50;
  // Keeps its default layer, while colour, linetype and lineweight are all set to by-block, so the
  // four values shown come from the insert. The linetype is in lower case to check that the match
  // ignores case.
  Entity part(Line{});
  part.color = Color::byBlock();
  part.linetype = "byblock";
  part.lineweight = -2;
  Entity shown = inheritFromInsert(part, insert, 4);
  EXPECT_EQ(shown.layer, "MUROS");
  EXPECT_EQ(shown.color, Color::aci(3));
  EXPECT_EQ(shown.linetype, "DASHED");
  EXPECT_EQ(shown.lineweight, 50);
  // The handle joins the insert's handle and the index of the part, so parts of one insert stay
  // distinct.
  EXPECT_EQ(shown.handle, "2F:4");
  // A layer and a colour of its own are no longer replaced.
  part.layer = "OTRA";
  part.color = Color::aci(1);
  EXPECT_EQ(inheritFromInsert(part, insert, 0).layer, "OTRA");
  EXPECT_EQ(inheritFromInsert(part, insert, 0).color, Color::aci(1));
}

TEST(Records, HandlesKeepNumbersAndSyntheticTexts) {
  struct Case {
    const char* text;
    bool number;
  };
  // A text counts as a number when it is upper-case hexadecimal without leading zeros and fits a
  // signed 64-bit integer. Anything else, such as "1a" or "01", has to stay a text, since a number
  // could not give back the same spelling.
  const Case cases[] = {{"100", true},
                        {"0", true},
                        {"1A2B", true},
                        {"1a", false},
                        {"01", false},
                        {"1A:t", false},
                        {"ref-X", false},
                        {"7FFFFFFFFFFFFFFF", true},
                        {"8000000000000000", false}};
  for (const auto& c : cases) {
    Handle h(c.text);
    EXPECT_EQ(h.isNumber(), c.number) << c.text;
    EXPECT_EQ(h.str(), c.text);
    // The C string and std::string forms must compare equal.
    EXPECT_EQ(h, Handle(std::string(c.text)));
  }
  EXPECT_TRUE(Handle("").empty());
  EXPECT_EQ(Handle("1A").sub("t"), "1A:t");
  // Suffixes can be stacked: a numeric handle becomes a text with the first one, and the next is
  // appended to it.
  EXPECT_EQ(Handle("1A").sub(3).sub(2), "1A:3:2");
  EXPECT_EQ(Handle("1A").piece(2), "1A~2");
  EXPECT_NE(Handle("1A"), Handle("1A:t"));
  Handle copy = Handle("x:y");
  Handle moved = std::move(copy);
  EXPECT_EQ(moved, "x:y");
}

TEST(Records, CopyOnWriteKeepsOtherRecordsIntact) {
  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
  Entity a(h);
  Entity b = a;
  // The colour lies outside the type's own payload, so changing it copies no payload.
  b.color = Color::aci(2);
  EXPECT_EQ(&a.get<Hatch>(), &b.get<Hatch>());  // shares the payload
  // edit() separates b from the shared payload before the write; without that, a would change too.
  b.edit<Hatch>().scale = 3;
  EXPECT_NE(&a.get<Hatch>(), &b.get<Hatch>());
  EXPECT_EQ(a.get<Hatch>().scale, 1);
  // The payload was copied, but the large loop list inside it is still the same object in both.
  EXPECT_EQ(a.get<Hatch>().loops.shared(), b.get<Hatch>().loops.shared());
  Entity c = a;
  c.setOcs(Ocs{{0, 0, 1}, 0});  // trivial: not stored
  EXPECT_FALSE(c.ocs());
  // A non-zero second value makes the system worth storing, and it lands on c without reaching a.
  c.setOcs(Ocs{{0, 0, 1}, 5});
  EXPECT_TRUE(c.ocs());
  EXPECT_FALSE(a.ocs());
  EXPECT_EQ(entityTypeName(EntityType::SectionPlane), "SECTIONPLANE");
  EXPECT_EQ(parseEntityType("LWPOLYLINE"), EntityType::LwPolyline);
  EXPECT_EQ(entityDisplayName(EntityType::XLine), "Línea auxiliar");
  // Equality goes by content: the two entities were built separately.
  EXPECT_TRUE(a == Entity(h));
}
