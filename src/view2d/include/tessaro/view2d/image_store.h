// The pictures of IMAGE entities: found next to the drawing or where their path says,
// decoded once and kept by path; pictures that cannot be shown keep their reason for the
// image manager.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/line-renderer/line_renderer.h"

namespace tessaro::view2d {

enum class ImageState { Loading, Ready, Missing };

struct ImageEntry {
  ImageState state = ImageState::Loading;
  std::string path;                // as asked for, trimmed
  render::ImageSourcePtr picture;  // when ready
  std::string message;             // why it is missing
  std::string mediaType;
  std::optional<std::string> file;  // the file it was read from
};

// Decodes file bytes into RGBA (null when the format cannot be shown).
using ImageDecoder = std::function<render::ImageSourcePtr(const std::vector<std::uint8_t>&)>;
using FileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)>;

class ImageStore {
 public:
  // `readFile` null = no file access (only pictures attached in the session are shown).
  ImageStore(ImageDecoder decode, FileReader readFile);

  // The stored entry, or the entry just loaded. `onLoaded` runs when an entry changes.
  const ImageEntry& get(const std::string& path);
  void setOnLoaded(std::function<void()> fn) { onLoaded_ = std::move(fn); }
  // The drawing's folder; a change retries the missing entries.
  void setFolder(std::optional<std::string> folder);
  // A picture attached during the session, kept with its bytes.
  void attach(const std::string& path, std::vector<std::uint8_t> bytes);
  // Writes the attached pictures into `folder` under their file names, never over an
  // existing file; returns the files written.
  std::vector<std::string> writeAttached(const std::string& folder) const;
  const std::map<std::string, ImageEntry>& entries() const { return entries_; }

 private:
  ImageEntry load(const std::string& path) const;

  ImageDecoder decode_;
  FileReader readFile_;
  std::optional<std::string> folder_;
  std::map<std::string, ImageEntry> entries_;
  std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> attached_;
  std::function<void()> onLoaded_;
};

// "image/png", "image/jpeg", … from the extension; "application/octet-stream" otherwise.
std::string imageMediaType(const std::string& path);
// Files to try for a path, in order and without repeats.
std::vector<std::string> imageCandidates(const std::string& path,
                                         const std::optional<std::string>& folder);
// Reads a whole file (none when it cannot be read).
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

// World position of a picture's pixel coordinate (x right, y down from the top row, pixel
// centres on whole numbers).
Point2 imagePixelToWorld(const Image& img, Point2 px);
// The clip outline in pixel coordinates (two points give a rectangle; none: the whole image).
std::vector<Point2> imageClipOutline(const Image& img);
// The picture's triangles: world positions with texture coordinates.
std::vector<render::ImageVertex> imageTriangles(const Image& img);

}  // namespace tessaro::view2d
