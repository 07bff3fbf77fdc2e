// Starting with Windows: a shortcut in the user's Startup folder, made with
// the shell's own IShellLinkW. No shell command is run, so no path or
// argument is ever read as PowerShell or cmd text, and nothing waits on
// another process.
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/autostart.h"

namespace nuobobo::platform {
namespace {

// The text is always "0x" and eight digits, 11 bytes with the terminator, so it fits the buffer;
// access denied reads 0x80070005.
std::string hresult_text(HRESULT result) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(result));
  return buffer;
}

[[noreturn]] void fail(const char* what, HRESULT result) {
  throw std::runtime_error(std::string(what) + "（错误 " + hresult_text(result) + "）。");
}

// COM for this thread for the scope; a thread that already has it in another
// apartment model keeps it.
class ComScope final {
 public:
  ComScope() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // COM was not initialized by this call, so owned_ stays false and the destructor must not undo
    // the other owner's initialization.
    if (result == RPC_E_CHANGED_MODE) {
      return;
    }
    if (FAILED(result)) {
      fail("无法启动系统的快捷方式组件", result);
    }
    // S_FALSE, for a thread already initialized in this mode, also gets here: it too has to be
    // balanced by CoUninitialize.
    owned_ = true;
  }
  ~ComScope() {
    if (owned_) {
      CoUninitialize();
    }
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool owned_ = false;
};

// Holds one COM reference and releases it at scope end, also when fail() throws. Not copyable,
// since two copies would release the same reference twice.
template <typename Interface>
class ComPointer final {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_ != nullptr) {
      pointer_->Release();
    }
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface* operator->() const { return pointer_; }
  // Meant for an empty pointer: a call that fills it overwrites the old value without releasing
  // it.
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// Both types are 16 bits wide on Windows, so only the pointer type changes. The result is valid
// only while the string lives unchanged.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

class Win32Autostart final : public Autostart {
 public:
  explicit Win32Autostart(std::filesystem::path folder) : folder_(std::move(folder)) {}

  bool available() const override { return true; }

  std::filesystem::path entry_path() const override { return folder_ / std::filesystem::path(WINDOWS_SHORTCUT_NAME); }

  void enable(const LaunchCommand& command) override {
    // Declared before the pointers so that it is destroyed after them: interfaces must be released
    // before COM is shut down for the thread.
    const ComScope com;
    ComPointer<IShellLinkW> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (FAILED(result)) {
      fail("无法创建快捷方式", result);
    }
    const std::u16string arguments = windows_command_line(command.arguments);
    // The chain stops at the first failure, so result still holds that step's error for the
    // message.
    if (FAILED(result = link->SetPath(command.program.c_str())) ||
        FAILED(result = link->SetArguments(wide(arguments))) ||
        FAILED(result = link->SetWorkingDirectory(command.working_directory.c_str()))) {
      fail("无法设置快捷方式的目标", result);
    }
    // The link object itself does the saving, through a second interface that holds its own
    // reference.
    ComPointer<IPersistFile> file;
    if (FAILED(result = link->QueryInterface(IID_IPersistFile, file.out()))) {
      fail("无法保存快捷方式", result);
    }
    if (FAILED(result = file->Save(entry_path().c_str(), TRUE))) {
      fail("无法把快捷方式保存到启动文件夹", result);
    }
  }

  bool disable() override {
    const std::filesystem::path path = entry_path();
    // Only a missing file or folder means there was nothing to delete. On other errors the delete
    // is still tried, so a real failure is reported with its own code.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return false;
      }
    }
    if (!DeleteFileW(path.c_str())) {
      // The Win32 error is wrapped as an HRESULT so fail() can print it in the same form as COM
      // errors.
      fail("无法删除启动文件夹里的快捷方式", HRESULT_FROM_WIN32(GetLastError()));
    }
    return true;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace

std::shared_ptr<Autostart> win32_autostart(std::filesystem::path startup_folder) {
  return std::make_shared<Win32Autostart>(std::move(startup_folder));
}

}  // namespace nuobobo::platform
