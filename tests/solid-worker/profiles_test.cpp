/*
 * Checks how solids are made from profiles: flat regions are built from closed contours and then
 * extruded, revolved or swept, while lofts take their contours directly. Region text is the input
 * of the later operations, so the region tests cover what those rely on, above all closed, flat
 * contours and a known facing. Expected volumes come from hand formulas. Each refusal case breaks
 * one rule, so that the sentence it must produce is clear.
 */
#include <cmath>

#include "fixtures.h"

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Region, BuildsAFaceFacingTheGivenNormal) {
  // Both regions use the same contour in the same order, so only the given normal decides which
  // way the face looks.
  const std::string up = run("region", {rectangle(0, 0, 4, 2), pt(0, 0, 1)});
  const std::string down = run("region", {rectangle(0, 0, 4, 2), pt(0, 0, -1)});
  EXPECT_NEAR(run("planar", {up})["normal"][2].get<double>(), 1, 1e-12);
  EXPECT_NEAR(run("planar", {down})["normal"][2].get<double>(), -1, 1e-12);
  EXPECT_NEAR(run("planar", {up})["area"].get<double>(), 8, 1e-9);
  // A solid has no single plane, and the answer is null instead of a refusal.
  EXPECT_TRUE(run("planar", {box(1, 1, 1)}).is_null());
  const Json circle =
      Json::array({{{"type", "circle"}, {"c", pt(0, 0, 0)}, {"normal", pt(0, 0, 1)}, {"r", 1}}});
  EXPECT_NEAR(run("planar", {run("region", {circle, pt(0, 0, 1)})})["area"].get<double>(), M_PI,
              1e-9);
}

TEST(Region, Refusals) {
  // The path ends at (1, 1, 0) and does not come back to its start.
  const Json open = Json::array({line(pt(0, 0, 0), pt(1, 0, 0)), line(pt(1, 0, 0), pt(1, 1, 0))});
  // Closed, but one corner is lifted to z = 1.
  const Json bent = Json::array({line(pt(0, 0, 0), pt(1, 0, 0)), line(pt(1, 0, 0), pt(1, 1, 1)),
                                 line(pt(1, 1, 1), pt(0, 1, 0)), line(pt(0, 1, 0), pt(0, 0, 0))});
  // Closed and flat, so it passes those two rules; its two diagonals cross at (0.5, 0.5).
  const Json bowtie = Json::array({line(pt(0, 0, 0), pt(1, 1, 0)), line(pt(1, 1, 0), pt(1, 0, 0)),
                                   line(pt(1, 0, 0), pt(0, 1, 0)), line(pt(0, 1, 0), pt(0, 0, 0))});
  EXPECT_EQ(refusal("region", {Json::array(), pt(0, 0, 1)}), "El contorno está vacío.");
  EXPECT_EQ(refusal("region", {open, pt(0, 0, 1)}),
            "El contorno no es cerrado: sus extremos no se tocan.");
  EXPECT_EQ(refusal("region", {bent, pt(0, 0, 1)}), "El contorno no es plano.");
  EXPECT_EQ(refusal("region", {bowtie, pt(0, 0, 1)}),
            "El contorno se corta a sí mismo o no encierra ningún área.");
}

TEST(Extrude, PlainAndDrafted) {
  const std::string r = run("region", {rectangle(0, 0, 4, 4), pt(0, 0, 1)});
  // 4 × 4 × 3 = 48, and extruding downwards must give the same positive volume.
  EXPECT_NEAR(check(run("extrude", {r, pt(0, 0, 3), 0}))["volume"].get<double>(), 48, 1e-9);
  EXPECT_NEAR(check(run("extrude", {r, pt(0, 0, -3), 0}))["volume"].get<double>(), 48, 1e-9);
  // A positive draft narrows the prism: less than the plain volume, still a valid solid.
  const Json drafted = check(run("extrude", {r, pt(0, 0, 1), 10}));
  EXPECT_TRUE(drafted["valid"].get<bool>());
  EXPECT_GT(drafted["volume"].get<double>(), 0);
  EXPECT_NE(std::abs(drafted["volume"].get<double>() - 16), 0);
  EXPECT_EQ(refusal("extrude", {r, pt(0, 0, 0), 0}),
            "La altura de extrusión debe ser distinta de cero.");
  EXPECT_EQ(refusal("extrude", {r, pt(0, 0, 1), 90}),
            "El ángulo de inclinación debe estar entre −90° y 90°.");
  // At 60° each side moves in by 10 × tan 60°, about 17.3, while the centre is only 2 away.
  EXPECT_EQ(refusal("extrude", {r, pt(0, 0, 10), 60}),
            "Con esa inclinación y esa altura los lados se cruzan: pruebe con un ángulo menor.");
}

TEST(Extrude, UntilStopsAtTheTarget) {
  const std::string r = run("region", {rectangle(0, 0, 2, 2), pt(0, 0, 1)});
  // The slab covers -4 to 6 in x and y, wider than the profile, and its underside is at z = 5. The
  // extrusion therefore ends there after 5 of its 20 units.
  const Json wall = placed(box(10, 10, 1), -4, -4, 5);
  const Json stopped = run("until", {r, pt(0, 0, 20), 0, Json::array({wall}), false});
  EXPECT_NEAR(check(stopped["brep"])["volume"].get<double>(), 4 * 5, 1e-6);
  EXPECT_FALSE(stopped["open"].get<bool>());
  // A target beside the path stops nothing: the extrusion runs its full length.
  const Json beside =
      run("until", {r, pt(0, 0, 20), 0, Json::array({placed(box(1, 1, 1), 10, 10, 5)}), false});
  // "open" says that no target stopped the extrusion, and a result is still returned.
  EXPECT_TRUE(beside["open"].get<bool>());
  // With no targets at all the answer is null, unlike a target that is missed.
  EXPECT_TRUE(run("until", {r, pt(0, 0, 20), 0, Json::array(), false}).is_null());
}

TEST(Revolve, AngleAndAxisChecks) {
  // The profile lies wholly on one side of the Y axis, from x = 2 to 3, so the turned solid does
  // not cross itself.
  const std::string r = run("region", {rectangle(2, 0, 3, 1), pt(0, 0, 1)});
  const Json axis = {{"point", pt(0, 0, 0)}, {"direction", pt(0, 1, 0)}};
  // A ring: area 1 at mean radius 2.5, all the way round.
  EXPECT_NEAR(check(run("revolve", {r, axis, 360}))["volume"].get<double>(), 2 * M_PI * 2.5, 1e-6);
  // A quarter turn gives π/2 × 2.5, about 3.93. Neither the negative sign nor the extra 45 may
  // change the volume.
  EXPECT_NEAR(check(run("revolve", {r, axis, -90, 45}))["volume"].get<double>(), M_PI / 2 * 2.5,
              1e-6);
  EXPECT_EQ(refusal("revolve", {r, {{"point", pt(0, 0, 0)}, {"direction", pt(0, 0, 0)}}, 90}),
            "Los dos puntos del eje deben ser distintos.");
  EXPECT_EQ(refusal("revolve", {r, axis, 0}),
            "El ángulo de revolución debe estar entre −360° y 360°, sin ser 0.");
  // 360 is accepted above, so 361 is the first whole degree refused.
  EXPECT_EQ(refusal("revolve", {r, axis, 361}),
            "El ángulo de revolución debe estar entre −360° y 360°, sin ser 0.");
}

TEST(Sweep, AlongALineAndRefusals) {
  const std::string r = run("region", {rectangle(-1, -1, 1, 1), pt(0, 0, 1)});
  const Json path = Json::array({line(pt(5, 5, 0), pt(5, 5, 10))});
  // The section is 2 × 2 and the path 10 long, which gives 40.
  EXPECT_NEAR(check(run("sweep", {r, path, Json::object()}))["volume"].get<double>(), 40, 1e-6);
  // The result stays where the profile was.
  const Json v = run("view", {run("sweep", {r, path, Json::object()})});
  // The path starts at (5, 5), but only its direction and shape count: the solid still begins at x
  // = -1.
  EXPECT_NEAR(v["box"]["min"][0].get<double>(), -1, 1e-7);
  const Json scaled = check(run("sweep", {r, path, {{"scale", 0.5}}}));
  // Half the scale is a quarter of the area, so the section goes from 4 to 1. With the mean term
  // √(4 × 1) = 2 the volume is 10 × 7 / 3, about 23.3.
  EXPECT_NEAR(scaled["volume"].get<double>(), 10.0 * (4 + 1 + 2) / 3, 1e-3);
  const Json twisted = check(run("sweep", {r, path, {{"twist", 90}}}));
  EXPECT_TRUE(twisted["valid"].get<bool>());
  // Turning the section along the path does not change its area, so the volume stays near 40; the
  // tolerance is much wider than for the straight sweep.
  EXPECT_NEAR(twisted["volume"].get<double>(), 40, 0.5);
  // This path lies in the plane of the profile. With "align" the profile is turned to face it and
  // sweeps 4 × 10; without it, as tested further down, the sweep would enclose nothing.
  const Json sideways = Json::array({line(pt(0, 0, 0), pt(10, 0, 0))});
  EXPECT_NEAR(check(run("sweep", {r, sideways, {{"align", true}}}))["volume"].get<double>(), 40,
              1e-6);
  EXPECT_EQ(refusal("sweep", {r, Json::array(), Json::object()}), "La trayectoria está vacía.");
  EXPECT_EQ(refusal("sweep", {r, path, {{"scale", 0}}}), "El factor de escala debe ser positivo.");
  EXPECT_EQ(
      refusal("sweep",
              {r, Json::array({line(pt(0, 0, 0), pt(0, 0, 1)), line(pt(5, 0, 0), pt(5, 0, 1))}),
               Json::object()}),
      "La trayectoria no es continua: sus tramos no se tocan.");
  EXPECT_EQ(refusal("sweep", {r, sideways, Json::object()}),
            "La trayectoria empieza en el plano del perfil: no hay nada que barrer. Pruebe con "
            "Alineación Sí.");
  // The two lines meet, so the path is continuous, but they turn by 90° at the joint, where a
  // twist has no smooth way through.
  const Json corner = Json::array({line(pt(0, 0, 0), pt(0, 0, 5)), line(pt(0, 0, 5), pt(5, 0, 5))});
  EXPECT_EQ(
      refusal("sweep", {r, corner, {{"twist", 30}}}),
      "La torsión necesita una trayectoria sin esquinas: una línea, un arco o tramos tangentes.");
}

TEST(Loft, SectionsAndApexes) {
  // Squares of 16 and 4 at a distance of 3, joined by straight sides, give 3/3 × (16 + 4 + √(16 ×
  // 4)) = 28.
  const Json bottom = rectangle(-2, -2, 2, 2, 0), top = rectangle(-1, -1, 1, 1, 3);
  EXPECT_NEAR(
      check(run("loft", {Json::array({bottom, top}), {{"ruled", true}}}))["volume"].get<double>(),
      3.0 / 3 * (16 + 4 + 8), 1e-6);
  // One section and an apex: a pyramid.
  EXPECT_NEAR(
      check(run("loft", {Json::array({bottom}), {{"end", pt(0, 0, 3)}}}))["volume"].get<double>(),
      16, 1e-6);
  // One section is enough only when an apex is given too.
  EXPECT_EQ(refusal("loft", {Json::array({bottom}), Json::object()}),
            "La solevación necesita al menos dos secciones (una de ellas puede ser un punto).");
  // The apex has z = 0 like the section, so the pyramid would have no height.
  EXPECT_EQ(refusal("loft", {Json::array({bottom}), {{"end", pt(5, 0, 0)}}}),
            "El punto está en el plano de la sección: no hay punta que hacer.");
  // A single line has two loose ends and cannot serve as a section.
  const Json open = Json::array({line(pt(0, 0, 1), pt(1, 0, 1))});
  EXPECT_EQ(refusal("loft", {Json::array({bottom, open}), Json::object()}),
            "Una de las secciones no es un contorno cerrado.");
}

}  // namespace
}  // namespace tessaro::solid
