// CADASTRE: a parcel with its buildings from the cadastre's services, by its reference or by
// a click on it.
#include <cctype>

#include "geodata_support.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/core/text_case.h"
#include "tessaro/core/units.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geodata/parcel_gml.h"
#include "tessaro/geodata/services.h"

namespace tessaro::geodata {

TESSARO_TRANSLATIONS(
    geodataCadastre,
    {
        {"Referencia catastral (14 o 20 caracteres) o",
         "Cadastral reference (14 or 20 characters) or"},
        {"Haga clic en la parcela (el dibujo en coordenadas UTM)",
         "Click on the parcel (the drawing in UTM coordinates)"},
        {"Consultando el Catastro…", "Asking the cadastre…"},
        {"Parcela {refcat}: {address}.", "Parcel {refcat}: {address}."},
        {"Parcela {refcat}.", "Parcel {refcat}."},
        {"Escriba una referencia catastral de 14 caracteres (7 cifras y letras, como "
         "0444101VK4704C), o P para hacer clic en la parcela.",
         "Type a cadastral reference of 14 characters (7 digits and letters, like "
         "0444101VK4704C), or P to click on the parcel."},
        {"Consultando el Catastro ({refcat})…", "Asking the cadastre ({refcat})…"},
        {"Parcela {refcat}", "Parcel {refcat}"},
        {"Fuente: Dirección General del Catastro.", "Source: Dirección General del Catastro."},
    });

// Point ends the question once a parcel is found under the click; Zone only changes the remembered
// zone and leads back to the question.
enum class CadastreOption { Point, Zone };
TESSARO_KEYWORDS(CadastreOption, {
                                     {CadastreOption::Point, {"Punto", "P"}, {"Point", "P"}},
                                     {CadastreOption::Zone, {"Huso", "H"}, {"Zone", "Z"}},
                                 });

namespace {

// Lower case of ASCII letters and of the accented capitals of Spanish (Á É Í Ó Ú Ü Ñ).
std::string lowerSpanish(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // In UTF-8 these letters take two bytes, the first being 0xC3. Capitals have a second byte
    // from 0x80 to 0x9E and their small forms lie 0x20 higher: Ñ is C3 91 and ñ is C3 B1. 0x97 is
    // the multiplication sign, which has no small form.
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      out.push_back(char(c));
      out.push_back(char(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d));
      ++i;
      continue;
    }
    // The value is passed as unsigned because std::tolower is undefined for negative arguments
    // other than EOF.
    out.push_back(char(std::tolower(c)));
  }
  return out;
}

// The cadastre's reason with its first letter kept and the rest in lower case, ending in a
// full stop.
std::string reasonSentence(std::string reason) {
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  // A reason made up only of full stops and spaces stays empty instead of becoming a lone full
  // stop.
  if (reason.empty()) return reason;
  // A first letter outside ASCII is taken as two bytes, so an accented capital is not cut in half.
  // "NO HAY PARCELA.." loses its stops, keeps the N and becomes "No hay parcela."
  const std::size_t first = (static_cast<unsigned char>(reason[0]) & 0x80) == 0 ? 1 : 2;
  return reason.substr(0, first) + lowerSpanish(reason.substr(first)) + ".";
}

}  // namespace

// The loop's one aim is to fill refcat, from typed text or from a click; it is left by break once
// that is done. The parcel is then fetched and handed to drawCadastre, which does all the drawing.
Task<void> cadastre(CommandContext& ctx, GeodataState& state) {
  const std::shared_ptr<net::HttpClient> client = state.client(ctx);
  const ServiceHosts& hosts = state.setup().hosts;
  std::string refcat;
  for (;;) {
    TextOptions<CadastreOption> opts{.keywords = {CadastreOption::Point, CadastreOption::Zone}};
    auto request = ctx.getText("Referencia catastral (14 o 20 caracteres) o", std::nullopt, opts);
    const auto answer = co_await std::move(request);
    if (answer.isNone()) co_return;
    std::optional<CadastreOption> option;
    if (answer.isKeyword()) {
      option = answer.keyword();
    } else {
      // Text that the prompt did not take as a keyword is compared with the English words as well,
      // before it is tried as a reference.
      const std::string typed = upperName(answer.value());
      if (typed == "POINT") option = CadastreOption::Point;
      if (typed == "Z" || typed == "ZONE") option = CadastreOption::Zone;
    }
    if (option == CadastreOption::Zone) {
      // askZone stores the answer in the state, so its return value is not needed here.
      co_await askZone(ctx, state);
      continue;
    }
    if (option == CadastreOption::Point) {
      // After this line the state has a zone: askZone either remembers one or throws CancelError.
      // The dereference on the next line depends on that.
      if (!state.zone(ctx.engine())) co_await askZone(ctx, state);
      const int zone = *state.zone(ctx.engine());
      PointOptions<> at;
      auto click = ctx.getPoint("Haga clic en la parcela (el dibujo en coordenadas UTM)", at);
      const auto p = co_await std::move(click);
      if (!p.hasValue()) co_return;
      // The click is converted to world coordinates first, since the service knows nothing of the
      // coordinate system the user has set.
      const Point3 world = ctx.doc().toWorld(Point3{p.value().x, p.value().y, 0});
      // An empty drawing is in metres for geodata (it switches when the parcel is drawn).
      const double perMetre = metreUnits(ctx.engine().drawing()).perMetre;
      ctx.log("Consultando el Catastro…");
      auto query = fetchParcelAt(*client, hosts, zone, {world.x / perMetre, world.y / perMetre},
                                 GeodataState::waitFor(ctx));
      const ParcelAtPoint found = co_await std::move(query);
      // With no parcel at the point, the service's reason is shown and the question is asked again
      // instead of ending the command.
      if (!found.refcat) {
        ctx.log(translated(reasonSentence(found.reason)));
        continue;
      }
      if (found.address.empty())
        ctx.log(t("Parcela {refcat}.", {{"refcat", *found.refcat}}));
      else
        ctx.log(t("Parcela {refcat}: {address}.",
                  {{"refcat", *found.refcat}, {"address", found.address}}));
      // If the service's reference does not pass normaliseRefcat, it is used exactly as received.
      refcat = normaliseRefcat(*found.refcat).value_or(*found.refcat);
      break;
    }
    if (auto r = normaliseRefcat(answer.value())) {
      refcat = *r;
      break;
    }
    ctx.log(
        "Escriba una referencia catastral de 14 caracteres (7 cifras y letras, como "
        "0444101VK4704C), o P para hacer clic en la parcela.");
  }

  ctx.log(t("Consultando el Catastro ({refcat})…", {{"refcat", refcat}}));
  // A typed reference can get here without any zone. The service is then asked for the parcel's
  // own zone, which avoids a question to the user.
  std::optional<int> zone = state.zone(ctx.engine());
  if (!zone) {
    auto findZone = fetchParcelZone(*client, hosts, refcat, GeodataState::waitFor(ctx));
    zone = co_await std::move(findZone);
  }
  auto fetch = fetchParcel(*client, hosts, refcat, *zone, GeodataState::waitFor(ctx));
  CadastreGml gml = co_await std::move(fetch);
  // Coordinates that came without a code are taken to be in the zone requested, so drawCadastre
  // can report a system.
  if (!gml.epsg) gml.epsg = *zone;
  // Passing the zone as the last argument makes drawCadastre remember it once the parcel is drawn,
  // so a zone found through the service also serves later commands.
  drawCadastre(ctx, state, gml, t("Parcela {refcat}", {{"refcat", refcat}}), *zone);
  ctx.log("Fuente: Dirección General del Catastro.");
}

}  // namespace tessaro::geodata
