/*
 * Works out the program's directories from the executable's location and the environment.
 * discover() picks between a development layout, where both directories are the source root, and a
 * packaged layout built around the executable. The two stored directories then feed the path
 * methods: sprites and assets hang off bundle_dir, while config, state, logs and updates hang off
 * data_dir(). Since data_dir() reads the environment anew on each call, a change of a variable
 * while running moves the later answers. migrate_legacy_user_data() creates the user directories
 * itself before it copies, so it needs no earlier call.
 */
#include "app/paths.h"

#include <array>
#include <string>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace nuobobo::app {
namespace fs = std::filesystem;

namespace {

fs::path from_qt(const QString& path) {
#ifdef _WIN32
  // Windows paths are wide natively; a narrow string would be read in the active code page and
  // could lose characters.
  return fs::path(path.toStdWString());
#else
  return fs::path(path.toStdString());
#endif
}

// Absolute, with every existing symbolic link resolved; the missing tail is
// normalised lexically.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist yet, which a data directory on
  // first start needs. On an error the links stay unresolved, but the result is still absolute and
  // free of "." and "..".
  fs::path result = fs::weakly_canonical(fs::absolute(path), error);
  if (error) {
    return fs::absolute(path).lexically_normal();
  }
  return result;
}

fs::path expand_home(const QString& value) {
  if (!value.startsWith(QLatin1Char('~'))) {
    return from_qt(value);
  }
  // With a home of /home/u, "~" gives /home/u and "~/pets" gives /home/u/pets, as mid(2) drops the
  // tilde and the separator.
  const bool bare = value.size() == 1;
  const bool separated = !bare && (value[1] == QLatin1Char('/')
#ifdef _WIN32
                                   || value[1] == QLatin1Char('\\')
#endif
                                  );
  if (!bare && !separated) {
    return from_qt(value);  // "~name" is a plain relative name here
  }
  const fs::path home = from_qt(QDir::homePath());
  if (bare) {
    return home;
  }
  return home / from_qt(value.mid(2));
}

// Purely lexical, so both paths must be resolved beforehand. For dir /b, /b/app/x gives "app/x"
// and counts as inside, while /c/x gives "../c/x" and does not. Equal paths give "." and count as
// inside; an empty result means no relative path exists, for example between two Windows drives.
bool inside(const fs::path& path, const fs::path& dir) {
  const fs::path relative = path.lexically_relative(dir);
  return !relative.empty() && *relative.begin() != "..";
}

bool same_directory(const fs::path& a, const fs::path& b) {
  const fs::path left = resolved(a);
  const fs::path right = resolved(b);
#ifdef _WIN32
  // Paths that differ only in case are taken as one directory on Windows, so the migration does
  // not copy files onto themselves.
  return QString::fromStdWString(left.wstring()).compare(
             QString::fromStdWString(right.wstring()), Qt::CaseInsensitive) == 0;
#else
  return left == right;
#endif
}

fs::path executable_path() {
  // applicationFilePath() needs the application object, so a call made before its creation falls
  // through to the link in /proc.
  if (QCoreApplication::instance() != nullptr) {
    return from_qt(QCoreApplication::applicationFilePath());
  }
#ifdef __linux__
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    return self;
  }
#endif
  return fs::current_path();
}

}  // namespace

AppPaths AppPaths::discover() {
  return discover(executable_path(), fs::path(NUOBOBO_BUILD_DIR), fs::path(NUOBOBO_SOURCE_ROOT));
}

AppPaths AppPaths::discover(const fs::path& executable, const fs::path& build_dir,
                            const fs::path& source_dir) {
  const fs::path exe = resolved(executable);
  // An empty build_dir rules out a development run. Both sides are resolved so that a build tree
  // reached through a symbolic link still matches.
  if (!build_dir.empty() && inside(exe, resolved(build_dir))) {
    const fs::path root = resolved(source_dir);
    return AppPaths{.app_dir = root, .bundle_dir = root, .packaged = false};
  }
  const fs::path app_dir = exe.parent_path();
  fs::path bundle_dir = app_dir;
  std::error_code error;
  const fs::path shared = app_dir.parent_path() / "share" / "nuobobo";
  // For /usr/bin/pet the candidate is /usr/share/nuobobo. The error overload turns a failed lookup
  // into false, which leaves bundle_dir at app_dir instead of throwing.
  if (app_dir.filename() == "bin" && fs::is_directory(shared, error)) {
    bundle_dir = shared;
  }
  return AppPaths{.app_dir = app_dir, .bundle_dir = bundle_dir, .packaged = true};
}

fs::path AppPaths::data_dir() const {
  const QString override_dir = qEnvironmentVariable("NUOBOBO_DATA_DIR");
  // A variable set to an empty string counts as unset. The override applies to development runs
  // too, as it comes before the packaged check.
  if (!override_dir.isEmpty()) {
    return resolved(expand_home(override_dir));
  }
  if (packaged) {
    // Looked up on each platform, so a value set on Linux also wins over the XDG data home.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty()) {
      return from_qt(local) / APP_DATA_DIR_NAME;
    }
#ifndef _WIN32
    // An installed program directory such as /usr/bin is not writable; the
    // user's data home is where per-user data belongs on these systems.
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data_home.isEmpty()) {
      return from_qt(data_home) / APP_DATA_DIR_NAME;
    }
#endif
  }
  return app_dir;
}

fs::path AppPaths::config_path() const { return data_dir() / "config.json"; }
fs::path AppPaths::state_path() const { return data_dir() / "pet_state.json"; }
fs::path AppPaths::recovery_path() const { return data_dir() / "session_recovery.json"; }
fs::path AppPaths::logs_dir() const { return data_dir() / "logs"; }
fs::path AppPaths::log_path() const { return logs_dir() / "nuobobo.log"; }
fs::path AppPaths::crash_reports_dir() const { return logs_dir() / "crashes"; }
fs::path AppPaths::updates_dir() const { return data_dir() / "updates"; }
fs::path AppPaths::sprite_dir() const { return bundle_dir / "sprites"; }
fs::path AppPaths::assets_dir() const { return bundle_dir / "assets"; }

void AppPaths::ensure_user_dirs() const {
  const fs::path data = data_dir();
  // These names must stay equal to those in logs_dir() and updates_dir(). An existing directory is
  // no error for create_directories.
  for (const fs::path& dir : {data, data / "logs", data / "updates"}) {
    fs::create_directories(dir);
  }
}

void AppPaths::migrate_legacy_user_data() const {
  const fs::path data = data_dir();
  // Tested before ensure_user_dirs(), so nothing is created when there is nothing to move.
  if (same_directory(data, app_dir)) {
    return;
  }
  ensure_user_dirs();
  constexpr std::array<std::string_view, 2> names{"config.json", "pet_state.json"};
  for (const std::string_view name : names) {
    const fs::path source = app_dir / name;
    const fs::path target = data / name;
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
      continue;
    }
    // symlink_status does not follow links, so even a link to a missing target counts as present
    // and is left alone.
    if (fs::exists(fs::symlink_status(target, error))) {
      continue;  // copied before, or the user's own: never overwritten
    }
    fs::copy_file(source, target);
    // Set after the copy, because writing the new file gives it the current time. An exception
    // here leaves the copied file in place, and the next run then skips that name.
    fs::last_write_time(target, fs::last_write_time(source));
    fs::permissions(target, fs::status(source).permissions());
  }
}

}  // namespace nuobobo::app
