/*
 * Runs the sprite generator into a scratch folder and compares its output with the artwork
 * committed under the project root. The fixture creates the folder and deletes it afterwards, even
 * when an assertion stops the test early. The action manifest must match byte for byte, while the
 * images are decoded and may differ slightly in each channel.
 */
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "shipped_manifest.h"

namespace fs = std::filesystem;
using nuobobo::testing::project_root;

namespace {

// Paths are returned relative to `root`, so the sets from two different roots can be compared
// directly. A missing folder counts as an empty one.
std::set<fs::path> files_below(const fs::path& root, const fs::path& sub) {
  std::set<fs::path> out;
  if (!fs::exists(root / sub)) {
    return out;
  }
  for (const auto& e : fs::recursive_directory_iterator(root / sub)) {
    if (e.is_regular_file()) {
      out.insert(fs::relative(e.path(), root));
    }
  }
  return out;
}

std::string bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Largest per-channel difference between two images of one size.
int largest_difference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    // The cast relies on 32-bit pixels, which `load` guarantees by converting to ARGB32. `b` must
    // be at least as large as `a`, so the caller checks the sizes first.
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      worst = std::max({worst, std::abs(qAlpha(ra[x]) - qAlpha(rb[x])), std::abs(qRed(ra[x]) - qRed(rb[x])),
                        std::abs(qGreen(ra[x]) - qGreen(rb[x])), std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
    }
  }
  return worst;
}

// A file that cannot be decoded comes back as a null image, which the caller tests for.
QImage load(const fs::path& p) {
  return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_ARGB32);
}

class Regeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    out_ = fs::temp_directory_path() / ("nuobobo_spritegen_" + std::to_string(::getpid()));
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
  void TearDown() override { fs::remove_all(out_); }
  fs::path out_;
};

TEST_F(Regeneration, GeneratorReproducesTheCommittedArtwork) {
  QProcess gen;
  gen.start(QString::fromUtf8(NUOBOBO_SPRITEGEN),
            {QStringLiteral("--out"), QString::fromStdString(out_.string()), QStringLiteral("--fast")});
  // The limit is in milliseconds, so the generator has ten minutes.
  ASSERT_TRUE(gen.waitForFinished(600000));
  ASSERT_EQ(gen.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

  const fs::path root = project_root();
  EXPECT_EQ(bytes_of(out_ / "assets" / "manifests" / "actions.json"),
            bytes_of(root / "assets" / "manifests" / "actions.json"));
  for (const fs::path& sub : {fs::path("assets") / "sprites", fs::path("sprites")}) {
    const auto made = files_below(out_, sub);
    const auto committed = files_below(root, sub);
    // This must stop the test on failure, because the loop below opens each generated path under
    // both roots.
    ASSERT_EQ(made, committed) << "the generator and the repository list different files under " << sub;
    for (const fs::path& rel : made) {
      SCOPED_TRACE(rel.string());
      const QImage a = load(out_ / rel);
      const QImage b = load(root / rel);
      ASSERT_FALSE(a.isNull());
      ASSERT_EQ(a.size(), b.size());
      // A channel value of 200 may come back as 198 to 202, but 203 fails.
      EXPECT_LE(largest_difference(a, b), 2);
    }
  }
}

}  // namespace
