// The records both sides of the solid engine read and write, through a whole message.
#include <cmath>

#include <gtest/gtest.h>

#include "tessaro/solid-protocol/records.h"
#include "tessaro/solid-protocol/wire.h"

namespace tessaro {
namespace {

// A value as the other side reads it: framed, decoded, unframed.
nlohmann::json overTheWire(const nlohmann::json& value) {
  // The id 7 is arbitrary; finding it again below shows that the reply kept its envelope as well
  // as its value.
  const std::vector<std::uint8_t> bytes = wire::encode(wire::valueReply(7, value));
  wire::Decoder d;
  d.feed(bytes.data(), bytes.size());
  const std::optional<nlohmann::json> message = d.next();
  EXPECT_TRUE(message);
  const wire::Reply r = wire::replyFrom(*message);
  EXPECT_EQ(r.id, 7);
  EXPECT_TRUE(r.ok);
  return r.value;
}

TEST(SolidRecords, MeshArraysKeepTheirValues) {
  SolidView v;
  // 1e9 + 0.25 survives only as a double: floats near 1e9 are 64 apart, so a trip through float
  // would drop the fraction.
  v.edgePoints = {0, 0, 0, 1e9 + 0.25, -2, 3};
  v.edgeStarts = {0};
  // These values are exact in a float, so they can be compared for equality after the trip.
  v.positions = {0.5f, 1.5f, 2.5f};
  v.normals = {0, 0, 1};
  v.indices = {0, 0, 0};
  v.faceStarts = {0};
  v.boxMin = {-1, -2, -3};
  v.boxMax = {4, 5, 6};
  v.volume = 12.5;
  const SolidView back = solidViewFromJson(overTheWire(toJson(v)));
  EXPECT_EQ(back.edgePoints, v.edgePoints);
  EXPECT_EQ(back.positions, v.positions);
  EXPECT_EQ(back.indices, v.indices);
  EXPECT_EQ(back.boxMin, v.boxMin);
  EXPECT_EQ(back.boxMax, v.boxMax);
  EXPECT_EQ(back.volume, 12.5);
}

TEST(SolidRecords, ReturnedArcGoesBackAsItselfAndItsMiddleIsOnItsSweep) {
  // Counter-clockwise about the normal from a to b: a quarter about +Z, three quarters about -Z.
  struct Case {
    Point3 normal;
    double angle;
  };
  // The centre is (10, 0), the radius 2, and the arc runs from angle 0 to 90°. About +Z the sweep
  // is 90° and its middle lies at 45°, near (11.41, 1.41). About -Z it goes the other way round
  // through 270°, so the middle lies at -135°, near (8.59, -1.41).
  for (const Case& c : {Case{{0, 0, 1}, M_PI / 4}, Case{{0, 0, -1}, -3 * M_PI / 4}}) {
    const CurveArc arc{{10, 0, 0}, c.normal, 2, {12, 0, 0}, {10, 2, 0}};
    const CurveSpec back = curveFromJson(overTheWire(toJson(CurveSpec(arc))));
    ASSERT_TRUE(std::holds_alternative<CurveArc>(back));
    EXPECT_EQ(std::get<CurveArc>(back).normal, c.normal);
    const Point3 mid = arcMiddle(arc);
    EXPECT_NEAR(mid.x, 10 + 2 * std::cos(c.angle), 1e-12);
    EXPECT_NEAR(mid.y, 2 * std::sin(c.angle), 1e-12);
  }
  EXPECT_TRUE(std::holds_alternative<CurveArc3>(
      curveFromJson({{"type", "arc"}, {"a", {0, 0, 0}}, {"mid", {1, 1, 0}}, {"b", {2, 0, 0}}})));
  // An unknown curve type throws; it does not fall back to some default curve.
  EXPECT_THROW(curveFromJson({{"type", "clothoid"}}), std::invalid_argument);
}

TEST(SolidRecords, UnknownMethodNameReachesTheWorkerAsNone) {
  const wire::Request known = wire::requestFrom(wire::requestMessage(3, SolidMethod::Faceted, {1}));
  EXPECT_EQ(known.method, SolidMethod::Faceted);
  EXPECT_EQ(known.name, "faceted");
  // The method stays empty but the name is kept as it was sent. The message has no "args" at all,
  // and the request must still hold an array, so that a reader can index or count it without a
  // check.
  const wire::Request unknown = wire::requestFrom({{"id", 4}, {"method", "facetted"}});
  EXPECT_FALSE(unknown.method);
  EXPECT_EQ(unknown.name, "facetted");
  EXPECT_TRUE(unknown.args.is_array());
}

}  // namespace
}  // namespace tessaro
