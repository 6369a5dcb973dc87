/*
 * Turns the path stored with an image into a decoded picture, or into a message saying why there
 * is none, and works out where the pixels lie in the drawing. ImageStore::get keeps one entry per
 * path, trimmed and upper-cased, and load fills it from bytes attached in the session first, then
 * from the files that imageCandidates proposes. setFolder and attach are what make a stored result
 * be worked out again. The geometry functions at the end do not use the store: they map pixels to
 * world points and cut the clip outline into textured triangles.
 */
#include "tessaro/view2d/image_store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tessaro/base/i18n.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::view2d {

TESSARO_TRANSLATIONS(
    view2dImages,
    {
        {"La imagen no dice qué archivo es.", "The image does not say which file it is."},
        {"En la versión web solo se ven las imágenes adjuntadas en esta sesión.",
         "The web version only shows images attached in this session."},
        {"No se encuentra {path}", "{path} cannot be found"},
        {" (ni en {folder})", " (nor in {folder})"},
        {"El formato de {name} no se puede mostrar (use PNG, JPG, BMP, GIF o WEBP).",
         "The format of {name} cannot be shown (use PNG, JPG, BMP, GIF or WEBP)."},
    });

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string upper(std::string s) {
  // The cast is needed because toupper is undefined for negative values, which a plain char can
  // hold in non-ASCII text.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string fileName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Recognises drive letters and both kinds of slash on every platform, since a drawing may carry a
// path written on another system.
bool isAbsolute(const std::string& p) {
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return true;
  return !p.empty() && (p[0] == '/' || p[0] == '\\');
}

// The folder is kept as given; only the relative part is normalised. With folder "/d" and rel
// ".\img\a.png" the result is "/d/img/a.png".
std::string join(const std::string& folder, std::string rel) {
  std::replace(rel.begin(), rel.end(), '\\', '/');
  while (rel.rfind("./", 0) == 0) rel = rel.substr(2);
  if (folder.empty()) return rel;
  return folder.back() == '/' ? folder + rel : folder + "/" + rel;
}

}  // namespace

std::string imageMediaType(const std::string& path) {
  // Looking only at the file name keeps a dot in a folder from passing for an extension: "a.b/c"
  // has none and gets the generic type.
  const std::string name = fileName(path);
  const auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "bmp") return "image/bmp";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  return "application/octet-stream";
}

// Lists the files to try, best first. With folder "/d", "C:\old\a.png" gives itself and then
// "/d/a.png", while "img/a.png" gives "/d/img/a.png" and then "/d/a.png". A relative path without
// a folder gives an empty list.
std::vector<std::string> imageCandidates(const std::string& rawPath,
                                         const std::optional<std::string>& folder) {
  const std::string path = trim(rawPath);
  std::vector<std::string> out;
  // A bare "a.png" yields the same candidate twice; the check keeps it from being read twice.
  const auto push = [&](std::string p) {
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  };
  if (isAbsolute(path)) push(path);
  if (folder) {
    if (!isAbsolute(path)) push(join(*folder, path));
    push(join(*folder, fileName(path)));
  }
  return out;
}

// An empty file gives an empty vector; nullopt is kept for files that cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

ImageStore::ImageStore(ImageDecoder decode, FileReader readFile)
    : decode_(std::move(decode)), readFile_(std::move(readFile)) {}

ImageEntry ImageStore::load(const std::string& rawPath) const {
  const std::string path = trim(rawPath);
  ImageEntry entry;
  entry.path = path;
  entry.mediaType = imageMediaType(path);
  // Missing is the state until a decode succeeds, so the early returns below only have to set the
  // message.
  entry.state = ImageState::Missing;
  if (path.empty()) {
    entry.message = translate("La imagen no dice qué archivo es.");
    return entry;
  }
  // Attached bytes win over the disk. If they cannot be decoded the search ends here and no file
  // is tried.
  if (auto it = attached_.find(upper(path)); it != attached_.end()) {
    if ((entry.picture = decode_(it->second.second)))
      entry.state = ImageState::Ready;
    else
      entry.message = t("El formato de {name} no se puede mostrar (use PNG, JPG, BMP, GIF o WEBP).",
                        {{"name", fileName(path)}});
    return entry;
  }
  // Without a reader there is no disk to search. This comes after the attached lookup so that
  // attached images still show.
  if (!readFile_) {
    entry.message =
        translate("En la versión web solo se ven las imágenes adjuntadas en esta sesión.");
    return entry;
  }
  // Remembers that some candidate was read but not decoded. The loop still tries the rest, and the
  // format message then takes precedence over "cannot be found".
  bool undecodable = false;
  for (const std::string& file : imageCandidates(path, folder_)) {
    const auto bytes = readFile_(file);
    if (!bytes) continue;
    if (auto picture = decode_(*bytes)) {
      entry.state = ImageState::Ready;
      entry.picture = std::move(picture);
      entry.file = file;
      return entry;
    }
    undecodable = true;
  }
  if (undecodable) {
    entry.message = t("El formato de {name} no se puede mostrar (use PNG, JPG, BMP, GIF o WEBP).",
                      {{"name", fileName(path)}});
    return entry;
  }
  entry.message = t("No se encuentra {path}", {{"path", path}});
  if (folder_) entry.message += t(" (ni en {folder})", {{"folder", *folder_}});
  entry.message += ".";
  return entry;
}

// Failures are stored too, so a missing image is not searched for on each call. The returned
// reference ends when attach erases the entry for the same path.
const ImageEntry& ImageStore::get(const std::string& path) {
  const std::string key = upper(trim(path));
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second;
  auto& entry = entries_[key] = load(path);
  if (onLoaded_) onLoaded_();
  return entry;
}

// Only entries in state Missing are tried again; a picture already loaded stays, even if the new
// folder has a file of that name. The callback runs once, after the whole pass.
void ImageStore::setFolder(std::optional<std::string> folder) {
  if (folder == folder_) return;
  folder_ = std::move(folder);
  bool changed = false;
  for (auto& [key, entry] : entries_)
    if (entry.state == ImageState::Missing) {
      entry = load(entry.path);
      changed = true;
    }
  if (changed && onLoaded_) onLoaded_();
}

void ImageStore::attach(const std::string& path, std::vector<std::uint8_t> bytes) {
  const std::string key = upper(trim(path));
  attached_[key] = {trim(path), std::move(bytes)};
  // Dropping the stored entry makes the next get load the new bytes, and onLoaded_ runs then
  // rather than here.
  entries_.erase(key);
}

// Returns only the paths written by this call.
std::vector<std::string> ImageStore::writeAttached(const std::string& folder) const {
  std::vector<std::string> written;
  for (const auto& [key, item] : attached_) {
    const std::string target = join(folder, fileName(item.first));
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;  // never over an existing file
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(item.second.data()),
              std::streamsize(item.second.size()));
    if (out) written.push_back(target);
  }
  return written;
}

// Pixel centres have whole coordinates and y runs down from the top row, while p is the lower left
// corner and u and v span one pixel. For a height of 10, pixel (-0.5, 9.5) maps to p and (-0.5,
// -0.5) to p + 10v.
Point2 imagePixelToWorld(const Image& img, Point2 px) {
  return img.p + img.u * (px.x + 0.5) + img.v * (img.size.h - 0.5 - px.y);
}

std::vector<Point2> imageClipOutline(const Image& img) {
  const double w = img.size.w, h = img.size.h;
  // Two clip points are opposite corners in any order, so they are sorted into a rectangle.
  if (img.clip && img.clip->size() == 2) {
    const Point2 a = (*img.clip)[0], b = (*img.clip)[1];
    return {{std::min(a.x, b.x), std::min(a.y, b.y)},
            {std::max(a.x, b.x), std::min(a.y, b.y)},
            {std::max(a.x, b.x), std::max(a.y, b.y)},
            {std::min(a.x, b.x), std::max(a.y, b.y)}};
  }
  if (img.clip && img.clip->size() >= 3) return *img.clip;
  // The whole image reaches half a pixel beyond the outer pixel centres: 4 by 2 pixels span -0.5
  // to 3.5 and -0.5 to 1.5. A clip of fewer than two points also ends here.
  return {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
}

std::vector<render::ImageVertex> imageTriangles(const Image& img) {
  std::vector<render::ImageVertex> out;
  if (img.size.w <= 0 || img.size.h <= 0) return out;
  // The outline may be concave, so it is split into convex parts, each cut into a fan from its
  // first point: five points give (0,1,2), (0,2,3) and (0,3,4).
  for (const layout::PointList& part : layout::convexParts(imageClipOutline(img))) {
    for (std::size_t i = 1; i + 1 < part.size(); ++i)
      for (Point2 px : {part[0], part[i], part[i + 1]}) {
        const Point2 w = imagePixelToWorld(img, px);
        out.push_back(
            {w.x, w.y, float((px.x + 0.5) / img.size.w), float((px.y + 0.5) / img.size.h)});
      }
  }
  return out;
}

}  // namespace tessaro::view2d
