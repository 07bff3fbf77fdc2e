// Starting with a Linux desktop session: an entry in the XDG autostart
// folder, which GNOME, KDE, Xfce, LXQt and the other session managers run at
// login.
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/json_file.h"
#include "platform/autostart.h"

namespace nuobobo::platform {
namespace {

// Keeps only the folder and the title; the entry text is rebuilt from the command on every
// enable().
class XdgAutostart final : public Autostart {
 public:
  XdgAutostart(std::filesystem::path dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {}

  bool available() const override { return true; }

  std::filesystem::path entry_path() const override { return dir_ / XDG_ENTRY_NAME; }

  void enable(const LaunchCommand& command) override {
    // Built outside the try block, so an error about unusable text keeps its own message and is
    // not reported as a failed write.
    const std::string text = desktop_entry_text(command, name_);
    try {
      core::write_bytes_atomic(entry_path(), text);
    } catch (const std::filesystem::filesystem_error& error) {
      throw std::runtime_error("无法写入开机自启项 " + entry_path().string() + "：" + error.code().message());
    } catch (const std::exception& error) {
      throw std::runtime_error("无法写入开机自启项 " + entry_path().string() + "：" + error.what());
    }
  }

  bool disable() override {
    std::error_code error;
    // A missing entry makes remove() return false without setting error, so it is a normal answer;
    // only real failures throw.
    const bool removed = std::filesystem::remove(entry_path(), error);
    if (error) {
      throw std::runtime_error("无法删除开机自启项 " + entry_path().string() + "：" + error.message());
    }
    return removed;
  }

 private:
  std::filesystem::path dir_;
  std::string name_;
};

}  // namespace

std::shared_ptr<Autostart> xdg_autostart(std::filesystem::path autostart_dir, std::string name) {
  return std::make_shared<XdgAutostart>(std::move(autostart_dir), std::move(name));
}

}  // namespace nuobobo::platform
