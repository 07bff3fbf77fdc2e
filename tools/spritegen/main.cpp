// Draws every sprite frame, the tray icons and the action manifest.
//
//   nuobobo_spritegen --out <project root> [--fast] [--sheet <png> [--sheet-height <px>]]
//
// --out writes assets/sprites/<asset>/<height>/NN.png, assets/manifests/actions.json
// and sprites/icon*.png below the given root, replacing assets/sprites whole.
// --fast trades PNG compression for speed (the pixels are the same).
// --sheet writes a contact sheet of every drawing for review.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "catalogue.h"
#include "contact_sheet.h"
#include "frame_renderer.h"
#include "manifest.h"
#include "tray_icon.h"

namespace fs = std::filesystem;
using namespace nuobobo::spritegen;

namespace {

bool save_png(const QImage& image, const fs::path& path, int quality) {
  fs::create_directories(path.parent_path());
  if (!image.save(QString::fromStdString(path.string()), "PNG", quality)) {
    std::fprintf(stderr, "spritegen: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: nuobobo_spritegen --out <root> [--fast] [--sheet <png> [--sheet-height <px>]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  std::string out;
  std::string sheet;
  int sheet_height = 238;
  bool fast = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (arg == "--sheet-height" && i + 1 < argc) {
      sheet_height = std::stoi(argv[++i]);
    } else if (arg == "--fast") {
      fast = true;
    } else {
      return usage();
    }
  }
  if (out.empty() && sheet.empty()) {
    return usage();
  }
  // Qt's PNG writer maps quality 0 to the strongest zlib compression.
  const int quality = fast ? 90 : 0;
  const std::vector<AssetArt> assets = all_assets();

  if (!out.empty()) {
    const fs::path root(out);
    const FrameRenderer renderer;
    fs::remove_all(root / "assets" / "sprites");
    for (const AssetArt& art : assets) {
      for (const int h : FRAME_HEIGHTS) {
        for (std::size_t i = 0; i < art.drawings.size(); ++i) {
          const QImage frame = renderer.render(art.drawings[i], h);
          if (!save_png(frame, root / frame_path(art.id, h, static_cast<int>(i)), quality)) {
            return 1;
          }
        }
      }
    }
    const fs::path manifest = root / "assets" / "manifests" / "actions.json";
    fs::create_directories(manifest.parent_path());
    std::ofstream file(manifest, std::ios::binary | std::ios::trunc);
    file << build_manifest(all_actions(), assets).dump(2) << '\n';
    if (!file.flush()) {
      std::fprintf(stderr, "spritegen: cannot write %s\n", manifest.string().c_str());
      return 1;
    }
    if (!save_png(render_tray_icon(256), root / "sprites" / "icon.png", quality)) {
      return 1;
    }
    for (const int size : {16, 24, 32, 48, 64}) {
      const fs::path icon = root / "sprites" / "icons" / ("icon_" + std::to_string(size) + ".png");
      if (!save_png(render_tray_icon(size), icon, quality)) {
        return 1;
      }
    }
  }
  if (!sheet.empty() && !save_png(render_contact_sheet(assets, sheet_height), sheet, quality)) {
    return 1;
  }
  return 0;
}
