// DRAWORDER, TEXTTOFRONT, HATCHTOBACK, MATCHPROP, SELECTSIMILAR, GROUP, UNGROUP, PICKSTYLE
// and the layer tools.
#include "modify_fixture.h"
#include "tessaro/core/tables.h"

namespace tessaro {
namespace {

using testing::ModifyTest;

// Drives the draw order, property, group, selection and layer tools as typed commands and checks
// their replies and what they leave in the drawing. A test sets up entities and layers through
// transactions, then alternates type(), choose() and pick() in the order in which the command
// asks. The results are read back from the last history line, the draw order, the header and the
// selection. The answers within a test build on each other, so changing one step shifts what the
// later ones expect.
class ToolsTest : public ModifyTest {
 protected:
  // Handles from the bottom of the drawing to the top, so back() is the entity drawn last, in
  // front of the others.
  std::vector<Handle> drawOrder() const {
    std::vector<Handle> out;
    for (const auto& e : doc.entitiesInDrawOrder()) out.push_back(e->handle);
    return out;
  }
  // Takes the entity by value, so the layer is set on a private copy before it is added.
  // transact() hands back what the lambda returns, and that gives the handle.
  Handle addOn(const char* layer, Entity e) {
    e.layer = Name(layer);
    return doc.transact("preparar", [&](Transaction& tx) { return tx.add(e); })->handle;
  }
  // Adds all the layers in a single transaction. setLayer also replaces a layer of the same name:
  // the tests lock or freeze one by copying *layer(name), changing the copy and setting it again.
  void layers(std::initializer_list<const char*> names) {
    doc.transact("capas", [&](Transaction& tx) {
      for (const char* n : names) tx.setLayer(newLayer(n));
    });
  }
  LayerPtr layer(const char* name) const { return doc.layer(name); }
};

// Each run starts from the order the previous one left, so the expected lists have to be read in
// sequence, bottom first.
TEST_F(ToolsTest, DrawOrderFrontBackAboveAndUnder) {
  const Handle a = add(Line{{0, 0}, {1, 0}});
  const Handle b = add(Line{{0, 1}, {1, 1}});
  const Handle c = add(Line{{0, 2}, {1, 2}});
  const Handle d = add(Line{{0, 3}, {1, 3}});
  type({"draworder"});
  choose({a});
  EXPECT_EQ(prompt(),
            "Indique opción de ordenación de objetos [Por encima de objetos/Por debajo de "
            "objetos/Delante/Detrás] <Detrás>:");
  type({"l"});
  EXPECT_EQ(lastLine(), "1 objeto colocado delante de todo.");
  EXPECT_EQ(drawOrder(), (std::vector<Handle>{b, c, d, a}));
  // Already in front, it still takes a key above the others (and is counted).
  doc.transact("subir", [&](Transaction& tx) { tx.setDrawKey(a, 100); });
  type({"draworder"});
  choose({a});
  type({"l"});
  EXPECT_EQ(lastLine(), "1 objeto colocado delante de todo.");
  // The new key is counted from the highest of the other entities, here d, and not from the moved
  // one's own 100. That is why the key of a drops to one above d instead of rising to 101.
  EXPECT_EQ(doc.drawKey(a), doc.drawKey(d) + 1);

  // Several objects keep their order among themselves. The drawing holds b, c, d, a, so d stays
  // below a at the back although the selection names a first. Enter takes the default, Detrás.
  type({"draworder"});
  choose({a, d});
  type({""});
  EXPECT_EQ(lastLine(), "2 objetos colocados detrás de todo.");
  EXPECT_EQ(drawOrder(), (std::vector<Handle>{d, a, b, c}));
  type({"draworder"});
  choose({d});
  // Placing d above b slots it directly over the reference: a, b, d, c and not a, b, c, d.
  type({"e"});
  choose({b});
  EXPECT_EQ(lastLine(), "1 objeto colocado por encima de los de referencia.");
  EXPECT_EQ(drawOrder(), (std::vector<Handle>{a, b, d, c}));
  type({"draworder"});
  choose({c});
  type({"d"});
  // With c dropped from the references only a is left, so c lands below it, at the very bottom.
  choose({a, c});  // the moved object itself is no reference
  EXPECT_EQ(lastLine(), "1 objeto colocado por debajo de los de referencia.");
  EXPECT_EQ(drawOrder(), (std::vector<Handle>{c, a, b, d}));
  const std::size_t before = undoSteps();
  type({"draworder"});
  choose({c});
  type({"e"});
  // Here the moved object is the sole reference, so nothing remains once it is dropped. The
  // command ends with a message and must not leave an empty undo step.
  choose({c});
  EXPECT_EQ(lastLine(),
            "No se ha designado ningún objeto de referencia (distinto de los que se ordenan).");
  EXPECT_EQ(undoSteps(), before);
}

// The entities are created as line, t, hatch, dm, last, and the expected orders follow from that.
TEST_F(ToolsTest, TextsToFrontAndHatchesToBack) {
  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
  const Handle line = add(Line{{0, 0}, {1, 0}});
  Text text;
  text.text = "A";
  const Handle t = add(text);
  const Handle hatch = add(h);
  Dimension dim;
  dim.p2 = {1, 0};
  dim.line = {0.5, 1};
  const Handle dm = add(dim);
  const Handle last = add(Line{{0, 5}, {1, 5}});
  type({"texttofront"});
  EXPECT_EQ(prompt(), "Traer al frente [Texto/Cotas/Ambos] <Ambos>:");
  // Texto moves t alone and leaves the dimension where it was.
  type({"t"});
  EXPECT_EQ(lastLine(), "1 objeto traído al frente.");
  EXPECT_EQ(drawOrder().back(), t);
  // Enter takes Ambos. The text is already in front and is still counted, and the moved pair keeps
  // its order: dm was below t, so the end of the list reads dm, t.
  type({"texttofront", ""});
  EXPECT_EQ(lastLine(), "2 objetos traídos al frente.");
  type({"hatchtoback"});
  EXPECT_EQ(lastLine(), "1 sombreado enviado detrás.");
  // Only the hatch has moved since the last step. The line and last keep their order above it.
  EXPECT_EQ(drawOrder(), (std::vector<Handle>{hatch, line, last, dm, t}));
}

// Copies from one source to several targets and follows the switches, which live in
// modifyDefaults() and so outlast the command. The fixture's constructor resets them, otherwise
// the result would depend on the tests run before.
TEST_F(ToolsTest, MatchPropCopiesTheSwitchedOnProperties) {
  layers({"MUROS"});
  Entity source(LwPolyline{{{0, 0, 0}, {1, 0, 0}}, false, 0.7});
  // The source differs from a plain entity in layer, colour, linetype scale and polyline width, so
  // a copied value can be told from an untouched one.
  source.layer = Name("MUROS");
  source.color = Color::aci(3);
  source.ltscale = 2;
  const Handle s =
      doc.transact("preparar", [&](Transaction& tx) { return tx.add(source); })->handle;
  const Handle target = add(LwPolyline{{{0, 5, 0}, {1, 5, 0}}, false, 0});
  const Handle other = add(Circle{{0, 0}, 1});
  const Handle third = add(Line{{9, 9}, {10, 10}});
  type({"matchprop"});
  pick(s, {0.5, 0});
  EXPECT_EQ(lastLine(),
            "Parámetros actuales: Capa, Color, Tipo de línea, Escala de tipo de línea, Grosor, "
            "Grosor de polilínea");
  EXPECT_EQ(prompt(), "Designe objeto de destino o [Parámetros/Varios] <Salir>:");
  pick(target, {0.5, 5});
  EXPECT_EQ(entity(target)->layer, Name("MUROS"));
  // The width goes from 0 to 0.7 because the target is a polyline too. The circle and the line
  // chosen later have no such field.
  EXPECT_EQ(entity(target)->get<LwPolyline>().width, 0.7);
  type({"p"});
  EXPECT_EQ(lastLine(),
            "Se copian: Capa SÍ · Color SÍ · Tipo de línea SÍ · Escala de tipo de línea SÍ · "
            "Grosor SÍ · Grosor de polilínea SÍ");
  // Each letter flips one switch: c the layer, e the linetype scale. The settings stay open until
  // the empty answer that follows.
  type({"c", "e"});
  EXPECT_EQ(lastLine(),
            "Se copian: Capa NO · Color SÍ · Tipo de línea SÍ · Escala de tipo de línea NO · "
            "Grosor SÍ · Grosor de polilínea SÍ");
  type({"", "v"});
  // The source is among the targets on purpose. Its presence must not stop the others from being
  // changed.
  choose({other, s, third});
  EXPECT_EQ(entity(other)->color, Color::aci(3));
  EXPECT_EQ(entity(other)->layer, Name("0"));  // the layer switch is off now
  EXPECT_EQ(entity(other)->ltscale, 1);
  EXPECT_EQ(entity(third)->color, Color::aci(3));
  type({""});
  EXPECT_EQ(engine.pendingRequest(), nullptr);
  EXPECT_FALSE(modifyDefaults().match.layer);  // remembered for the next run

  // The source may sit on a locked layer; targets may not.
  Layer locked = *layer("MUROS");
  locked.locked = true;
  doc.transact("bloquear", [&](Transaction& tx) { tx.setLayer(locked); });
  type({"matchprop"});
  pick(s, {0.5, 0});
  EXPECT_EQ(lastLine(), "Parámetros actuales: Color, Tipo de línea, Grosor, Grosor de polilínea");
  // The target sits on the locked layer because the first run copied MUROS to it.
  pick(target, {0.5, 5});
  EXPECT_EQ(lastLine(), "El objeto está en una capa bloqueada.");
}

// A match needs the same type and the same layer, and for inserts also the same block name. Names
// compare without regard to case, for layers (A and a) as well as blocks (MESA and mesa).
TEST_F(ToolsTest, SelectSimilarChoosesByTypeLayerAndBlock) {
  layers({"A", "B"});
  const Handle l1 = addOn("A", Entity(Line{{0, 0}, {1, 0}}));
  const Handle l2 = addOn("a", Entity(Line{{0, 1}, {1, 1}}));
  addOn("B", Entity(Line{{0, 2}, {1, 2}}));
  addOn("A", Entity(Circle{{0, 0}, 1}));
  // Every call makes a separate Block, so the inserts of MESA and mesa can match by name only, not
  // by sharing a pointer.
  auto block = [](const char* name) {
    auto b = std::make_shared<Block>();
    b->name = name;
    return b;
  };
  Insert i1, i2, i3;
  i1.block = block("MESA");
  i2.block = block("mesa");
  i3.block = block("SILLA");
  const Handle m1 = add(i1);
  const Handle m2 = add(i2);
  add(i3);
  type({"selectsimilar"});
  choose({l1});
  // The count includes the sample itself: l1 and l2. The line on B fails on the layer and the
  // circle on the type.
  EXPECT_EQ(lastLine(), "2 objetos similares seleccionados (por tipo, capa).");
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{l1, l2}));
  // Empties the selection so that m1 is the only sample of the second run.
  engine.setSelection({});
  type({"selectsimilar"});
  choose({m1});
  EXPECT_EQ(lastLine(), "2 objetos similares seleccionados (por tipo, capa, nombre de bloque).");
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{m1, m2}));
}

// Goes through the life of two groups: creation, whole picking, the switch that turns it off, and
// removal.
TEST_F(ToolsTest, GroupsAreNamedPickedWholeAndUndone) {
  const Handle a = add(Line{{0, 0}, {1, 0}});
  const Handle b = add(Line{{0, 1}, {1, 1}});
  const Handle c = add(Line{{0, 2}, {1, 2}});
  type({"group"});
  choose({a, b});
  EXPECT_EQ(prompt(), "Indique el nombre del grupo <GRUPO1>:");
  type({""});
  EXPECT_EQ(lastLine(),
            "Grupo GRUPO1 creado con 2 objetos. Al designar uno se designa el grupo entero "
            "(Ctrl+Mayús+A lo desactiva).");
  // The entity picked comes first and the rest of its group follows, so the result is b, a and not
  // creation order.
  EXPECT_EQ(engine.picked({b}), (std::vector<Handle>{b, a}));
  type({"group"});
  choose({c});
  // Group names ignore case, so grupo1 collides with GRUPO1. The request stays open after the
  // refusal and takes Puertas as the next answer.
  type({"grupo1"});
  EXPECT_EQ(lastLine(), "Ya existe el grupo grupo1.");
  type({"Puertas"});
  EXPECT_EQ(doc.header().groups->size(), 2u);

  type({"pickstyle"});
  EXPECT_EQ(prompt(),
            "Indique un nuevo valor para PICKSTYLE (0 = objeto a objeto, 1 = grupos enteros) "
            "<1>:");
  // A value out of range is refused without ending the command, so the 0 below answers the same
  // request.
  type({"2"});
  EXPECT_EQ(lastLine(), "PICKSTYLE admite 0 o 1.");
  type({"0"});
  EXPECT_EQ(lastLine(), "Selección de grupos desactivada: cada objeto se designa solo.");
  EXPECT_EQ(engine.picked({b}), (std::vector<Handle>{b}));
  type({"pickstyle", "1"});
  EXPECT_EQ(lastLine(), "Selección de grupos activada (2 grupos en el dibujo).");

  type({"ungroup"});
  choose({c});
  EXPECT_EQ(lastLine(), "Grupo deshecho: sus objetos quedan sueltos.");
  type({"ungroup"});
  choose({c});
  EXPECT_EQ(lastLine(), "Ninguno de los objetos está en un grupo.");
  type({"ungroup"});
  choose({a});
  // Removing the last group leaves the header's pointer null instead of an empty container, so
  // code that reads groups has to test it first.
  EXPECT_FALSE(doc.header().groups);
}

// The isolation is remembered until it is undone. With none pending, before the first or after the
// undo, layuniso only reports that.
TEST_F(ToolsTest, IsolatingLayersAndUndoingIt) {
  layers({"A", "B", "C"});
  Layer frozen = *layer("B");
  frozen.frozen = true;
  doc.transact("inutilizar", [&](Transaction& tx) { tx.setLayer(frozen); });
  const Handle onA = addOn("A", Entity(Line{{0, 0}, {1, 0}}));
  addOn("C", Entity(Line{{0, 1}, {1, 1}}));
  type({"layuniso"});
  EXPECT_EQ(lastLine(), "No hay ningún aislamiento de CAPAISO que deshacer.");
  type({"layiso"});
  choose({onA});
  EXPECT_EQ(lastLine(), "1 capa aislada. CAPADESISO la vuelve a mostrar.");
  EXPECT_TRUE(layer("A")->on);
  EXPECT_FALSE(layer("C")->on);
  EXPECT_FALSE(layer("0")->on);
  // The isolated layer also becomes the current one, since layer 0 has been turned off.
  EXPECT_EQ(doc.header().clayer, "A");
  type({"layuniso"});
  // The four are 0, A, B and C. B counts although it was frozen throughout, and it comes back
  // frozen, not thawed.
  EXPECT_EQ(lastLine(), "4 capas restauradas.");
  EXPECT_TRUE(layer("C")->on);
  EXPECT_TRUE(layer("B")->frozen);
  type({"layuniso"});
  EXPECT_EQ(lastLine(), "No hay ningún aislamiento de CAPAISO que deshacer.");
}

// Freezing the current layer is refused, while turning it off is allowed with a different message.
// Both commands go on asking for objects until Enter.
TEST_F(ToolsTest, LayersOffFrozenOnThawedAndCurrentByObject) {
  layers({"A", "B"});
  const Handle onA = addOn("A", Entity(Line{{0, 0}, {1, 0}}));
  const Handle onB = addOn("B", Entity(Line{{0, 1}, {1, 1}}));
  const Handle onZero = add(Line{{0, 2}, {1, 2}});
  type({"layfrz"});
  pick(onZero, {0, 2});
  EXPECT_EQ(lastLine(), "La capa 0 es la actual y no se puede inutilizar.");
  pick(onB, {0, 1});
  EXPECT_EQ(lastLine(), "Capa B inutilizada.");
  type({""});
  EXPECT_TRUE(layer("B")->frozen);

  type({"layoff"});
  EXPECT_EQ(prompt(), "Designe un objeto de la capa que quiere desactivar <Salir>:");
  pick(onA, {0, 0});
  EXPECT_EQ(lastLine(), "Capa A desactivada.");
  pick(onZero, {0, 2});
  EXPECT_EQ(lastLine(), "La capa 0 es la actual y se ha desactivado.");
  type({""});
  type({"layon"});
  // The two are A and 0. B is frozen but was not off, so it is left for laythw, and a second layon
  // finds nothing to do.
  EXPECT_EQ(lastLine(), "2 capas activadas.");
  type({"layon"});
  EXPECT_EQ(lastLine(), "0 capas activadas.");
  type({"laythw"});
  EXPECT_EQ(lastLine(), "1 capa reutilizada.");

  type({"laymcur"});
  pick(onB, {0, 1});
  EXPECT_EQ(lastLine(), "B es ahora la capa actual.");
  EXPECT_EQ(doc.header().clayer, "B");
}

// Walks the tools through their prompts, replies and refusals, and expects no text without an
// English entry. A new message needs a step here that makes it appear.
TEST_F(ToolsTest, EveryToolTextHasAnEnglishEntry) {
  layers({"A"});
  const Handle a = addOn("A", Entity(Line{{0, 0}, {1, 0}}));
  const Handle b = add(Line{{0, 1}, {1, 1}});
  auto missing = missingInEnglish([&] {
    type({"draworder"});
    choose({a});
    type({"e"});
    // Choosing the moved object as its own reference brings out the refusal.
    choose({a});
    for (const char* option : {"e", "d", "l", "t"}) {
      type({"draworder"});
      choose({a});
      type({option});
      // Only above and below ask for reference objects. Choosing b after the other two options
      // would answer a request that does not exist.
      if (option[0] == 'e' || option[0] == 'd') choose({b});
    }
    type({"texttofront", "", "hatchtoback", "matchprop"});
    pick(a, {0, 0});
    // Turning the layer switch off keeps b on layer 0 while a stays on A. The layfrz and layoff
    // picks below need one object on the current layer and one on another to reach both replies.
    type({"p", "c", "", "v"});
    choose({b});
    type({"", "selectsimilar"});
    choose({a});
    type({"group"});
    choose({a});
    type({"", "group"});
    choose({b});
    // GRUPO1 is taken by the first group and 5 is out of range, so both give their refusals before
    // X and 0 are accepted.
    type({"GRUPO1", "X", "pickstyle", "5", "0", "pickstyle", "1", "ungroup"});
    choose({b});
    type({"ungroup"});
    choose({b});
    type({"layuniso", "layiso"});
    choose({a});
    type({"layuniso", "layfrz"});
    pick(b, {0, 1});
    pick(a, {0, 0});
    type({"", "layoff"});
    pick(b, {0, 1});
    pick(a, {0, 0});
    type({"", "layon", "laythw", "laymcur"});
    pick(b, {0, 1});
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
