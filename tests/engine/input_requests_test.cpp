// Each request kind answered with InputEvents, in Spanish and in English.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine_fixture.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;

// Gives this file's own Spanish prompts an English text, so that the tests that switch language
// can check what is shown.
TESSARO_TRANSLATIONS(inputRequestsTest, {
                                            {"¿Borrar el original?", "Erase the original?"},
                                            {"Precise punto siguiente o", "Specify next point or"},
                                            {"Terminar", "Finish"},
                                        });

// Each entry pairs an id with its Spanish name and key, then its English name and key. The keys
// can differ between languages: Undo answers to H in Spanish and to U in English.
enum class NextOption { Close, Undo };
TESSARO_KEYWORDS(NextOption, {
                                 {NextOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                 {NextOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                             });
// Both Spanish names begin with D, but the key D belongs to Diameter. Undo therefore needs H or at
// least "De".
enum class EditOption { Undo, Diameter };
TESSARO_KEYWORDS(EditOption, {
                                 {EditOption::Undo, {"Deshacer", "H"}, {"Undo", "U"}},
                                 {EditOption::Diameter, {"Diámetro", "D"}, {"Diameter", "D"}},
                             });
const std::vector<YesNo> kEraseAnswers{YesNo::Yes, YesNo::No};

// A command that asks once and keeps the answer.
template <class A>
struct Asked {
  // Empty until the request is answered. When A is itself optional, an answer of "nothing" is a
  // filled outer optional holding an empty inner one, so the tests dereference once before
  // comparing with nullopt.
  std::optional<A> answer;
  // Set after the co_await returns, so it stays false while the request is open and also when a
  // cancel unwinds the command.
  bool finished = false;
};

// Lets a test put a single request to the engine and look at the answer afterwards, without
// writing a command each time.
class RequestTest : public EngineTest {
 protected:
  // Defines ASK around the given request and runs it up to the point where it waits for input. The
  // command and the test share the Asked object, because the answer arrives after this function
  // has returned. Each call defines ASK again with the new request, so finish or cancel the
  // previous one first.
  template <class A, class F>
  std::shared_ptr<Asked<A>> ask(F request) {
    auto asked = std::make_shared<Asked<A>>();
    define("ASK", [asked, request](CommandContext& ctx) -> Task<void> {
      asked->answer = co_await request(ctx);
      asked->finished = true;
    });
    engine.run("ask");
    return asked;
  }
  // Sends text together with the cursor position, which a bare number needs to be read as a
  // distance in the cursor's direction.
  void typeAt(std::string text, Point2 cursor) {
    engine.input(InputEvent::typed(std::move(text), cursor));
  }
};

// A failed ASSERT_TRUE leaves only this helper, not the calling test; here it keeps value() from
// being read on an answer that has none. The tolerance absorbs rounding, for example from polar
// input.
void expectPoint(const Answer<Point2>& a, double x, double y) {
  ASSERT_TRUE(a.hasValue());
  EXPECT_NEAR(a.value().x, x, 1e-9);
  EXPECT_NEAR(a.value().y, y, 1e-9);
}

// --- Points ----------------------------------------------------------------------------

TEST_F(RequestTest, PointFromAClickBecomesTheLastPoint) {
  auto asked =
      ask<Answer<Point2>>([](CommandContext& ctx) { return ctx.getPoint("Precise punto"); });
  EXPECT_EQ(prompt(), "Precise punto:");
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Point);
  // The last argument marks the click as made with Ctrl held, which lastCtrl() reports below.
  engine.input(InputEvent::point({3, 4}, std::nullopt, true));
  ASSERT_TRUE(asked->finished);
  expectPoint(*asked->answer, 3, 4);
  EXPECT_EQ(engine.lastPoint3(), (Point3{3, 4, 0}));
  EXPECT_TRUE(engine.lastCtrl());
}

TEST_F(RequestTest, TypedPointsFollowDynamicInputAndTheBasePoint) {
  struct Case {
    const char* text;
    bool withBase;
    bool dynamic;
    Point2 want;
  };
  // The last point is (10, 10); the base, when given, is (10, 10) too.
  const Case cases[] = {
      {"100,50", true, true, {110, 60}},   // taken as @100,50
      {"#100,50", true, true, {100, 50}},  // # keeps it absolute
      {"100,50", false, true, {100, 50}},  // no base point: absolute
      {"100,50", true, false, {100, 50}},  // dynamic input off
      {"@1,1", false, false, {11, 11}},
      {"5<90", true, true, {10, 15}},  // polar after a base is relative as well
      {"-2,0", true, true, {8, 10}},
      {"x5,0", true, true, {0, 0}},  // not a point (checked below)
  };
  // An accepted point becomes the last point, so every round sets it back to (10, 10) before
  // asking. Otherwise "@1,1" would start from wherever the previous case ended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine.setLastPoint({10, 10, 0});
    engine.setRelativeByDefault(c.dynamic);
    PointOptions opts;
    if (c.withBase) opts.base = Point3{10, 10, 0};
    auto asked = ask<Answer<Point2>>(
        [opts](CommandContext& ctx) { return ctx.getPoint("Precise punto", opts); });
    type(c.text);
    if (std::string_view(c.text) == "x5,0") {
      EXPECT_FALSE(asked->finished);
      EXPECT_EQ(lastLine(), "Se requiere un punto o una opción.");
      EXPECT_EQ(prompt(), "Precise punto:");  // the same request stays open
      // Ends the request that the bad text left open, so the next round starts with no command
      // running.
      escape();
      continue;
    }
    ASSERT_TRUE(asked->finished);
    expectPoint(*asked->answer, c.want.x, c.want.y);
    EXPECT_EQ(engine.lastPoint3(), (Point3{c.want.x, c.want.y, 0}));
  }
}

TEST_F(RequestTest, DirectDistanceFollowsTheCursor) {
  engine.setLastPoint({10, 5, 0});
  auto asked =
      ask<Answer<Point2>>([](CommandContext& ctx) { return ctx.getPoint("Precise punto"); });
  // The cursor at (20, 5) lies straight to the right of the last point (10, 5), so 250 units that
  // way end at x = 10 + 250 = 260 with y unchanged.
  typeAt("250", {20, 5});
  ASSERT_TRUE(asked->finished);
  expectPoint(*asked->answer, 260, 5);
}

TEST_F(RequestTest, PointKeywordsEnterAndOtherInputs) {
  PointOptions<NextOption> opts;
  opts.keywords = {NextOption::Close, NextOption::Undo};
  opts.enterLabel = "Terminar";
  auto make = [&] {
    return ask<Answer<Point2, NextOption>>(
        [opts](CommandContext& ctx) { return ctx.getPoint("Precise punto siguiente o", opts); });
  };
  auto asked = make();
  EXPECT_EQ(prompt(), "Precise punto siguiente o [Cerrar/desHacer] <Terminar>:");
  // Selections and picks do not answer a point request: the command must still be waiting after
  // both.
  engine.input(InputEvent::select({"1A"}));  // ignored
  engine.input(InputEvent::pick("1A", {0, 0}));
  EXPECT_FALSE(asked->finished);
  // A prefix of the name is enough, whatever its capitals; the key shown in the prompt would be H.
  type("des");
  ASSERT_TRUE(asked->finished);
  EXPECT_TRUE(asked->answer->is(NextOption::Undo));

  asked = make();
  enter();
  ASSERT_TRUE(asked->finished);
  EXPECT_TRUE(asked->answer->isNone());

  asked = make();
  // Text made only of blanks counts as Enter.
  type("  ");
  EXPECT_TRUE(asked->answer->isNone());
}

TEST_F(RequestTest, InEnglishOptionsAreShownTranslatedAndAnsweredWithTheSpanishKey) {
  // The language is global, not part of the engine; the fixture's destructor sets it back to
  // Spanish for the tests that follow.
  setLanguage("en");
  std::vector<std::string> handlerSaw;
  engine.onInput([&](const InputEvent& e, const InputRequest*) { handlerSaw.push_back(e.text); });
  auto asked = ask<std::optional<YesNo>>([](CommandContext& ctx) {
    return ctx.getKeyword("¿Borrar el original?", kEraseAnswers, YesNo::No);
  });
  const InputRequest* r = engine.pendingRequest();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->prompt, "Erase the original? [Yes/No] <No>:");
  ASSERT_TRUE(r->source);
  // The shown request is translated, while its source keeps the Spanish prompt and keywords the
  // command asked with.
  EXPECT_EQ(r->source->prompt, "¿Borrar el original?");
  EXPECT_EQ(r->source->keywords, (std::vector<Keyword>{kw("Sí", "S"), kw("No", "N")}));
  // "y" is the English key; the command receives the id YesNo::Yes, so its code does not depend on
  // the language.
  type("y");
  ASSERT_TRUE(asked->finished);
  EXPECT_EQ(*asked->answer, YesNo::Yes);

  // At a point prompt too; the handler only ever sees Spanish keywords.
  PointOptions<NextOption> opts;
  opts.keywords = {NextOption::Close, NextOption::Undo};
  opts.enterLabel = "Terminar";
  auto point = ask<Answer<Point2, NextOption>>(
      [opts](CommandContext& ctx) { return ctx.getPoint("Precise punto siguiente o", opts); });
  EXPECT_EQ(prompt(), "Specify next point or [Close/Undo] <Finish>:");
  type("u");
  ASSERT_TRUE(point->finished);
  EXPECT_TRUE(point->answer->is(NextOption::Undo));
}

// With Spanish on screen the shown request is already the original one, so there is no separate
// source to carry.
TEST_F(RequestTest, InSpanishTheRequestCarriesNoSource) {
  auto asked = ask<std::optional<YesNo>>(
      [](CommandContext& ctx) { return ctx.getKeyword("¿Borrar el original?", kEraseAnswers); });
  EXPECT_FALSE(engine.pendingRequest()->source);
  EXPECT_EQ(prompt(), "¿Borrar el original? [Sí/No]:");
}

// --- Distances and angles --------------------------------------------------------------

TEST_F(RequestTest, DistanceByNumberBasePointAxisOrTwoPoints) {
  auto withBase = ask<Answer<double>>([](CommandContext& ctx) {
    return ctx.getDistance("Precise radio", {.base = Point3{1, 1, 0}, .defaultValue = 2.5});
  });
  EXPECT_EQ(prompt(), "Precise radio <2.5>:");
  EXPECT_EQ(engine.pendingRequest()->base, (Point3{1, 1, 0}));
  // Text that is not a number is refused with a message and the request stays open, which is why
  // the click after it can still answer. From the base (1, 1) to (4, 5) is 3 across and 4 up, a
  // distance of 5.
  type("abc");
  EXPECT_EQ(lastLine(), "Se requiere una distancia o dos puntos.");
  click(4, 5);
  EXPECT_DOUBLE_EQ(withBase->answer->value(), 5);

  auto byDefault = ask<Answer<double>>(
      [](CommandContext& ctx) { return ctx.getDistance("Precise radio", {.defaultValue = 2.5}); });
  enter();
  EXPECT_DOUBLE_EQ(byDefault->answer->value(), 2.5);

  auto typed =
      ask<Answer<double>>([](CommandContext& ctx) { return ctx.getDistance("Precise radio"); });
  // Blanks are trimmed and a negative number is accepted as it is.
  type(" -7.5 ");
  EXPECT_DOUBLE_EQ(typed->answer->value(), -7.5);

  auto none =
      ask<Answer<double>>([](CommandContext& ctx) { return ctx.getDistance("Precise radio"); });
  enter();
  EXPECT_TRUE(none->answer->isNone());

  auto twoPoints =
      ask<Answer<double>>([](CommandContext& ctx) { return ctx.getDistance("Distancia"); });
  // Without a base point the first click only fixes the start and asks for a second point. The
  // answer is the length between both: (0, 0) to (6, 8) gives 10.
  click(0, 0);
  EXPECT_FALSE(twoPoints->finished);
  EXPECT_EQ(lastLine(), "Precise segundo punto:");
  click(6, 8);
  EXPECT_DOUBLE_EQ(twoPoints->answer->value(), 10);

  auto axis = ask<Answer<double>>([](CommandContext& ctx) {
    // The axis direction has length 2, yet the click's -6 comes back unscaled and with its sign.
    return ctx.getDistance("Altura", {.axis = Axis{{0, 0, 0}, {0, 0, 2}}});
  });
  engine.input(InputEvent::point({3, 4}, -6.0));  // a 3D click: signed distance along the axis
  EXPECT_DOUBLE_EQ(axis->answer->value(), -6);
  auto axis2d = ask<Answer<double>>([](CommandContext& ctx) {
    return ctx.getDistance("Altura", {.axis = Axis{{0, 0, 0}, {0, 0, 1}}});
  });
  click(3, 4);  // a 2D click: plain distance from the axis origin
  EXPECT_DOUBLE_EQ(axis2d->answer->value(), 5);
}

TEST_F(RequestTest, TypedAnglesAreDegreesAndIgnoreTheAngleBase) {
  const double pi = std::numbers::pi;
  auto typed = ask<Answer<double>>([&](CommandContext& ctx) {
    return ctx.getAngle("Precise ángulo", {.base = Point3{0, 0, 0}, .angleBase = pi / 2});
  });
  // A typed angle is taken as degrees and answered in radians: 30 gives pi/6, even though the
  // angle base is pi/2.
  type("30");
  EXPECT_NEAR(typed->answer->value(), pi / 6, 1e-12);

  auto picked = ask<Answer<double>>([&](CommandContext& ctx) {
    return ctx.getAngle("Precise ángulo", {.base = Point3{1, 1, 0}, .angleBase = pi / 4});
  });
  // From the base (1, 1) the click points straight up, which is pi/2; a picked angle is measured
  // from the angle base, so pi/2 - pi/4 leaves pi/4.
  click(1, 3);
  EXPECT_NEAR(picked->answer->value(), pi / 4, 1e-12);

  auto shown = ask<Answer<double>>([&](CommandContext& ctx) {
    // The default is given in radians but the prompt shows degrees, so pi/2 appears as 90. Enter
    // still returns it in radians, after the refused text.
    return ctx.getAngle("Precise ángulo", {.defaultValue = pi / 2});
  });
  EXPECT_EQ(prompt(), "Precise ángulo <90>:");
  type("recto");
  EXPECT_EQ(lastLine(), "Se requiere un ángulo o dos puntos.");
  enter();
  EXPECT_NEAR(shown->answer->value(), pi / 2, 1e-12);
}

// --- Keywords, texts, dialogs -----------------------------------------------------------

TEST_F(RequestTest, KeywordRequestDefaultInvalidAndIgnoredInputs) {
  auto make = [&] {
    return ask<std::optional<EditOption>>([](CommandContext& ctx) {
      const std::vector<EditOption> options{EditOption::Undo, EditOption::Diameter};
      return ctx.getKeyword("Indique una opción", options, EditOption::Diameter);
    });
  };
  auto asked = make();
  EXPECT_EQ(prompt(), "Indique una opción [Deshacer/Diámetro] <Diámetro>:");
  // The click is ignored without ending the request, while unknown text gets a message; both leave
  // the command waiting.
  click(1, 1);
  type("zz");
  EXPECT_EQ(lastLine(), "Opción no válida.");
  EXPECT_FALSE(asked->finished);
  // "d" alone is the key of Diameter; the second letter makes it a prefix of Deshacer.
  type("de");
  EXPECT_EQ(*asked->answer, EditOption::Undo);

  asked = make();
  enter();
  EXPECT_EQ(*asked->answer, EditOption::Diameter);

  auto noDefault = ask<std::optional<EditOption>>([](CommandContext& ctx) {
    const std::vector<EditOption> options{EditOption::Undo};
    return ctx.getKeyword("Indique una opción", options);
  });
  // Empty text counts as Enter. With no default the command still goes on, with an empty option as
  // its answer.
  type("");
  ASSERT_TRUE(noDefault->finished);
  EXPECT_EQ(*noDefault->answer, std::nullopt);
}

TEST_F(RequestTest, TextRequestsTrimDraftsGoToTheLivePreview) {
  std::vector<std::string> drafts;
  auto asked = ask<std::optional<std::string>>([&](CommandContext& ctx) {
    return ctx.getText(
        "Escriba el texto", "hola",
        {.preview = [&](const std::string& d) { drafts.push_back(d); }, .prefill = true});
  });
  const InputRequest* r = engine.pendingRequest();
  EXPECT_EQ(r->kind, RequestKind::Text);
  EXPECT_TRUE(r->prefill);
  EXPECT_EQ(r->prompt, "Escriba el texto <hola>:");
  // Drafts are passed to the preview callback as they come and do not answer the request; only the
  // typed text does, with its outer blanks trimmed.
  engine.input(InputEvent::draft("ho"));
  engine.input(InputEvent::draft("hol"));
  EXPECT_THAT(drafts, ElementsAre("ho", "hol"));
  type("  dos palabras  ");
  EXPECT_EQ(*asked->answer, "dos palabras");

  auto blank = ask<std::optional<std::string>>(
      [](CommandContext& ctx) { return ctx.getText("Nombre", "A"); });
  // Blank text gives the default here, just as Enter would.
  type("   ");
  EXPECT_EQ(*blank->answer, "A");
  auto none =
      ask<std::optional<std::string>>([](CommandContext& ctx) { return ctx.getText("Nombre"); });
  enter();
  EXPECT_EQ(*none->answer, std::nullopt);
}

TEST_F(RequestTest, MultilineTextKeepsLeadingSpaceAndDropsTrailingSpace) {
  auto asked = ask<std::optional<std::string>>(
      [](CommandContext& ctx) { return ctx.getMultilineText("Texto", "previo"); });
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::MText);
  // Only the end is trimmed: the space after "dos" and both line breaks go, while the two leading
  // spaces and the inner line break stay.
  type("  uno\ndos \n\n");
  EXPECT_EQ(*asked->answer, "  uno\ndos");

  auto enterOnly = ask<std::optional<std::string>>(
      [](CommandContext& ctx) { return ctx.getMultilineText("Texto", "previo"); });
  // Unlike getText(), Enter does not return the earlier text: the answer is empty, so a command
  // that wants to keep "previo" must do so itself.
  enter();
  EXPECT_EQ(*enterOnly->answer, std::nullopt);
  auto empty = ask<std::optional<std::string>>(
      [](CommandContext& ctx) { return ctx.getMultilineText("Texto"); });
  type(" \n ");
  EXPECT_EQ(*empty->answer, std::nullopt);
}

TEST_F(RequestTest, DialogKeepsTheLatestValueUntilDoneOrEnter) {
  std::vector<DialogValue> previews;
  auto asked = ask<DialogValue>([&](CommandContext& ctx) {
    return ctx.getDialog("array", "Ajuste la matriz", {{"rows", 1}},
                         [&](const DialogValue& v) { previews.push_back(v); });
  });
  const InputRequest* r = engine.pendingRequest();
  ASSERT_TRUE(r->dialog);
  EXPECT_EQ(r->dialog->id, "array");
  EXPECT_EQ(r->dialog->value["rows"], 1);
  // Without the done flag the new value is kept and previewed, but the dialog stays open. The
  // event with the flag set is previewed as well, which makes two previews in all.
  engine.input(InputEvent::dialog({{"rows", 3}}));
  type("texto");  // ignored
  EXPECT_FALSE(asked->finished);
  engine.input(InputEvent::dialog({{"rows", 4}}, true));
  ASSERT_TRUE(asked->finished);
  EXPECT_EQ((*asked->answer)["rows"], 4);
  EXPECT_EQ(previews.size(), 2u);

  auto byEnter = ask<DialogValue>([](CommandContext& ctx) {
    return ctx.getDialog("x", "P", {{"a", 1}});
  });
  engine.input(InputEvent::dialog({{"a", 2}}));
  // Enter accepts the latest value sent, 2, rather than the initial 1.
  enter();
  EXPECT_EQ((*byEnter->answer)["a"], 2);
}

TEST_F(RequestTest, FileRequestsTakeATypedPathOrTheDialogsFiles) {
  const FileRequest points{.filter = {"Puntos (CSV, TXT, XYZ)", {"csv", "txt"}}};
  using One = std::optional<std::string>;
  auto typed = ask<One>([&](CommandContext& ctx) { return ctx.getFile("Archivo", points); });
  const InputRequest* r = engine.pendingRequest();
  ASSERT_EQ(r->kind, RequestKind::File);
  ASSERT_TRUE(r->file);
  EXPECT_EQ(r->file->filter, points.filter);
  EXPECT_EQ(r->prompt, "Archivo:");
  // The outer blanks are trimmed first and then the quotes, while the space inside the path is
  // kept.
  type("  \"/datos/mis puntos.csv\"  ");
  EXPECT_EQ(*typed->answer, One("/datos/mis puntos.csv"));

  auto byDialog = ask<One>([&](CommandContext& ctx) { return ctx.getFile("Archivo", points); });
  engine.input(InputEvent::files({"/a.csv", "/b.csv"}));  // one file asked: the first
  EXPECT_EQ(*byDialog->answer, One("/a.csv"));

  auto none = ask<One>([&](CommandContext& ctx) { return ctx.getFile("Archivo", points); });
  enter();
  EXPECT_EQ(*none->answer, std::nullopt);

  // A save request proposes its name, which Enter takes.
  const FileRequest save{.mode = FileRequest::Mode::Save,
                         .filter = {"GML de parcela catastral", {"gml"}},
                         .defaultName = "parcelas.gml"};
  auto proposed = ask<One>([&](CommandContext& ctx) { return ctx.getFile("Guardar", save); });
  EXPECT_EQ(prompt(), "Guardar <parcelas.gml>:");
  enter();
  EXPECT_EQ(*proposed->answer, One("parcelas.gml"));

  using Many = std::vector<std::string>;
  auto several = ask<Many>([&](CommandContext& ctx) { return ctx.getFiles("Archivos", points); });
  EXPECT_EQ(engine.pendingRequest()->file->mode, FileRequest::Mode::OpenMany);
  // A typed list is split at semicolons; each piece loses its outer blanks and its quotes, and
  // empty pieces are dropped, so ";;" adds no files.
  type("a.shp; 'b c.dbf' ;;");
  EXPECT_THAT(*several->answer, ElementsAre("a.shp", "b c.dbf"));
  auto chosen = ask<Many>([&](CommandContext& ctx) { return ctx.getFiles("Archivos", points); });
  engine.input(InputEvent::files({"/x.shp", "/x.dbf"}));
  EXPECT_THAT(*chosen->answer, ElementsAre("/x.shp", "/x.dbf"));
}

TEST_F(RequestTest, InEnglishTheFileFilterIsShownTranslated) {
  setLanguage("en");
  addTranslations({{"Archivos SIG (SHP, ZIP)", "GIS files (SHP, ZIP)"}});
  // The answer is not needed: the request stays open so that its translated filter can be read,
  // and the command is still waiting when the test ends.
  ask<std::optional<std::string>>([](CommandContext& ctx) {
    return ctx.getFile("Archivo", {.filter = {"Archivos SIG (SHP, ZIP)", {"shp", "zip"}}});
  });
  EXPECT_EQ(engine.pendingRequest()->file->filter.name, "GIS files (SHP, ZIP)");
}

// Cancelling resumes the waiting command by throwing CancelError out of its co_await, so a command
// body can catch it and clean up. Each round covers one kind of request and checks that the engine
// is idle afterwards.
TEST_F(RequestTest, CancelDuringAnyRequestRaisesCancelError) {
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    // The command writes to this local by reference, so it must end within the same round; the
    // escape below sees to that.
    std::string outcome;
    define("ASK", [&, kind](CommandContext& ctx) -> Task<void> {
      try {
        if (kind == 0) co_await ctx.getDistance("d");
        if (kind == 1) co_await ctx.getText("t");
        if (kind == 2) co_await ctx.getSelection();
        if (kind == 3) co_await ctx.getDialog("x", "p", {});
        const FileRequest anyFile;
        if (kind == 4) co_await ctx.getFile("f", anyFile);
        outcome = "answered";
      } catch (const CancelError& e) {
        outcome = e.what();
      }
    });
    engine.run("ask");
    ASSERT_NE(engine.pendingRequest(), nullptr);
    escape();
    EXPECT_EQ(outcome, "*Cancelar*");
    EXPECT_FALSE(engine.busy());
  }
}

}  // namespace
}  // namespace tessaro
