/*
 * Checks how an image path becomes a list of files to try, how lookups are kept, and where pixels
 * land in the drawing. ImageStore takes its decoder and file reader as functions, so FakeFiles can
 * replace the disk and log the reads. get() answers with an entry whose state, message and file
 * tell how the lookup ended.
 */
#include "tessaro/view2d/image_store.h"

#include <gtest/gtest.h>

namespace tessaro::view2d {
namespace {

// Files are a map; "pictures" decode when their bytes start with 'P'.
struct FakeFiles {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> reads;
  // The reader captures this, so the FakeFiles object must outlive the store and stay in place. A
  // path is logged before the lookup, so missing files count as reads too.
  ImageStore store() {
    return ImageStore(
        [](const std::vector<std::uint8_t>& b) -> render::ImageSourcePtr {
          if (b.empty() || b[0] != 'P') return nullptr;
          auto s = std::make_shared<render::ImageSource>();
          s->width = s->height = 1;
          s->rgba = {1, 2, 3, 4};
          return s;
        },
        [this](const std::string& p) -> std::optional<std::vector<std::uint8_t>> {
          reads.push_back(p);
          auto it = files.find(p);
          if (it == files.end()) return std::nullopt;
          return it->second;
        });
  }
};

TEST(ImageStore, CandidatesInOrderWithoutRepeats) {
  using V = std::vector<std::string>;
  // The path as given comes first, then its bare file name in the project folder.
  EXPECT_EQ(imageCandidates("/abs/fotos/a.png", std::string("/proj")),
            (V{"/abs/fotos/a.png", "/proj/a.png"}));
  EXPECT_EQ(imageCandidates(" fotos\\a.png ", std::string("/proj")),
            (V{"/proj/fotos/a.png", "/proj/a.png"}));
  // Both candidates are /proj/a.png here, so one is left, and the folder's final slash is not
  // doubled.
  EXPECT_EQ(imageCandidates("a.png", std::string("/proj/")), (V{"/proj/a.png"}));
  EXPECT_EQ(imageCandidates("C:\\planos\\a.png", std::nullopt), (V{"C:\\planos\\a.png"}));
  // A relative path needs a folder to start from; without one there is nothing to try.
  EXPECT_EQ(imageCandidates("a.png", std::nullopt), V{});
}

TEST(ImageStore, MessagesOfPicturesThatCannotBeShown) {
  FakeFiles fs;
  fs.files["/proj/malo.png"] = {'X'};
  ImageStore store = fs.store();
  EXPECT_EQ(store.get("  ").message, "La imagen no dice qué archivo es.");
  EXPECT_EQ(store.get("fotos/a.png").message, "No se encuentra fotos/a.png.");
  store.setFolder("/proj");
  EXPECT_EQ(store.get("fotos/a.png").message, "No se encuentra fotos/a.png (ni en /proj).");
  EXPECT_EQ(store.get("malo.png").message,
            "El formato de malo.png no se puede mostrar (use PNG, JPG, BMP, GIF o WEBP).");
  // With neither a decoder nor a reader, the store answers as in the web version.
  ImageStore web(nullptr, nullptr);
  EXPECT_EQ(web.get("a.png").message,
            "En la versión web solo se ven las imágenes adjuntadas en esta sesión.");
}

TEST(ImageStore, KeyedByTrimmedUpperCasedPathAndRetriedWhenTheFolderChanges) {
  FakeFiles fs;
  fs.files["/otra/a.png"] = {'P'};
  ImageStore store = fs.store();
  store.setFolder("/proj");
  EXPECT_EQ(store.get("sub/a.png").state, ImageState::Missing);
  // The read count shows that the second spelling finds the stored entry, even though that entry
  // is a failed lookup.
  const std::size_t reads = fs.reads.size();
  EXPECT_EQ(store.get(" SUB/A.PNG ").state, ImageState::Missing);
  EXPECT_EQ(fs.reads.size(), reads);  // answered from the store
  store.setFolder("/otra");
  const ImageEntry& e = store.get("sub/a.png");
  EXPECT_EQ(e.state, ImageState::Ready);
  // Found by its bare file name, since the map has no /otra/sub/a.png.
  EXPECT_EQ(e.file, "/otra/a.png");
  EXPECT_EQ(e.mediaType, "image/png");
  EXPECT_EQ(imageMediaType("x.TIF"), "image/tiff");
  EXPECT_EQ(imageMediaType("x.svg"), "application/octet-stream");

  store.attach("pegada.jpg", {'P', 1});
  EXPECT_EQ(store.get("PEGADA.JPG").state, ImageState::Ready);
}

TEST(ImageStore, PixelCoordinatesRunDownFromTheTopRow) {
  Image img;
  img.p = {100, 200};
  img.size = {4, 2};
  // Pixel centres lie on whole numbers, so (-0.5, -0.5) is the outer corner of the top left pixel,
  // at y = 200 + 2.
  const Point2 topLeft = imagePixelToWorld(img, {-0.5, -0.5});
  EXPECT_DOUBLE_EQ(topLeft.x, 100);
  EXPECT_DOUBLE_EQ(topLeft.y, 202);
  const auto tris = imageTriangles(img);
  ASSERT_EQ(tris.size(), 6u);
  for (const auto& v : tris) {
    EXPECT_TRUE(v.s == 0 || v.s == 1);
    // Texture t = 0 at the top of the picture.
    EXPECT_EQ(v.t == 0, v.y == 202);
  }
  img.clip = std::vector<Point2>{{0.5, 0.5}, {2.5, -0.5}};  // two points: a rectangle
  EXPECT_EQ(imageClipOutline(img).size(), 4u);
}

}  // namespace
}  // namespace tessaro::view2d
