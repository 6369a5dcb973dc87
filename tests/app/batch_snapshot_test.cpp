// --snapshot: the batch hands the drawing to the installed picture writer at the end of the
// script; a missing writer or a failed write exits 1 with the reason.
#include <gtest/gtest.h>

#include <sstream>

#include "batch_run.h"
#include "tessaro/app/batch.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/drawing.h"

namespace tessaro {
namespace {

class BatchSnapshot : public ::testing::Test {
 protected:
  // The writer is set through a free function and outlives a test's body, while the lambda in the
  // next test holds references to that test's locals. Clearing it here keeps a later batch run in
  // the same process from calling into variables that are gone.
  ~BatchSnapshot() override { setSnapshotWriter({}); }
};

TEST_F(BatchSnapshot, OptionNeedsAFile) {
  EXPECT_TRUE(parseBatchArgs({"--batch", "--snapshot", "a.png"}).options);
  EXPECT_EQ(parseBatchArgs({"--batch", "--snapshot", "a.png"}).options->snapshot, "a.png");
  EXPECT_FALSE(parseBatchArgs({"--batch", "--snapshot"}).options);
  // A bad command line exits 2, apart from the 1 of a picture that could not be written.
  EXPECT_EQ(batch({"--batch", "--snapshot"}).status, 2);
}

TEST_F(BatchSnapshot, TheWriterGetsTheDrawingAfterTheScript) {
  // Starts at 99 because the expected count is 0: an untouched variable would otherwise look like
  // a drawing with no entities.
  std::size_t entities = 99;
  std::string path;
  int width = 0;
  setSnapshotWriter([&](const Drawing& doc, const std::string& p, int w, std::string*) {
    entities = doc.entityCount();
    path = p;
    width = w;
    return true;
  });
  const BatchRun r = batch({"--batch", "--snapshot", "plano.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(path, "plano.png");
  EXPECT_EQ(width, kSnapshotWidth);
  EXPECT_EQ(entities, 0u);
}

TEST_F(BatchSnapshot, FailuresExitOneWithTheReason) {
  setSnapshotWriter([](const Drawing&, const std::string&, int, std::string* error) {
    *error = "sin pantalla";
    return false;
  });
  BatchRun r = batch({"--batch", "--snapshot", "plano.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "No se pudo guardar la imagen plano.png: sin pantalla\n");

  // With no writer installed the run supplies a reason of its own, and `--lang en` must turn both
  // halves of the message into English.
  setSnapshotWriter({});
  r = batch({"--batch", "--lang", "en", "--snapshot", "plano.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not save the picture plano.png: this build cannot make pictures\n");
}

}  // namespace
}  // namespace tessaro
