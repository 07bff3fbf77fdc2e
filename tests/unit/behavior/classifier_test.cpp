/*
 * Checks how an executable name and a window title become a category, first with small inline
 * rules and then with the shipped rules files. The executable gives a base category; some
 * categories keep it whatever the title says, while others, and unknown executables, let the title
 * rules decide in file order. A title ending in .pdf is the last resort before "unknown". Broken
 * rules must cost only the broken entries, or in an unreadable file all of them, and must not
 * throw. The shipped chat list is also held against the shipped privacy rules.
 */
#include <array>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "awareness/privacy.h"
#include "behavior/classifier.h"

namespace nuobobo::behavior {
namespace {

using core::Json;

// A small rules file in the shape of the shipped one.
const AppClassifier& rules() {
  // Parsed once, on first use, and shared by the calls. The odd entries are deliberate: DEVENV.EXE
  // has spaces and capitals to be normalised, Code.exe is listed twice so that the later "browser"
  // replaces "coding", the empty keyword must not match, and "coding " with its trailing space is
  // a category of its own that must come back unchanged.
  static const AppClassifier classifier = AppClassifier::from_json(Json::parse(R"({
    "categories": {
      "coding": ["Code.exe", " DEVENV.EXE "],
      "chat": ["WeChat.exe"],
      "game": ["steam.exe"],
      "browser": ["chrome.exe", "Code.exe"],
      "document": ["AcroRd32.exe"],
      "coding ": ["straße.exe"]
    },
    "title_rules": {
      "github": ["", "GitHub"],
      "video": ["YouTube", "哔哩哔哩"],
      "paper": ["arXiv"]
    }
  })"));
  return classifier;
}

// UTF-16 literals keep the Chinese titles intact whatever the compiler's narrow character set, and
// plain pointers let the tables be constexpr.
struct Case {
  const char16_t* process;
  const char16_t* title;
  const char16_t* expected;
};

TEST(AppClassifier, ClassifiesByExecutableThenTitle) {
  // Two rows traced: Code.exe ends up as "browser", which yields to titles, so YouTube makes it
  // "video"; devenv.exe is "coding", which does not yield. STRASSE.EXE finds the entry written
  // with ß because full case folding turns ß into ss, which plain lower-casing would not do.
  constexpr std::array cases = {
      // A sticky category ignores titles; the later listing of an executable wins.
      Case{u"chrome.exe", u"", u"browser"},
      Case{u"Code.exe", u"YouTube - Google Chrome", u"video"},
      Case{u"devenv.exe", u"YouTube", u"coding"},
      Case{u"WeChat.exe", u"GitHub", u"chat"},
      Case{u"steam.exe", u"哔哩哔哩 (゜-゜)つロ", u"game"},
      Case{u"chrome.exe", u"Lofi beats - YOUTUBE - Google Chrome", u"video"},
      Case{u"AcroRd32.exe", u"nuobobo/nuobobo · GitHub", u"github"},
      // Names compare trimmed and fully folded, also as a full path of either form.
      Case{u"  CHROME.EXE ", u"", u"browser"},
      Case{u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", u"", u"browser"},
      Case{u"C:/Program Files/Microsoft Visual Studio/devenv.exe", u"YouTube", u"coding"},
      Case{u"D:\\tools/STRASSE.EXE", u"", u"coding "},
      // Unknown executables: titles ending in .pdf are documents unless a rule matched.
      Case{u"viewer.exe", u"Report.PDF", u"document"},
      Case{u"viewer.exe", u"  report.pdf  ", u"document"},
      Case{u"viewer.exe", u"report.pdf - viewer", u"unknown"},
      Case{u"viewer.exe", u"arXiv-2401.01234.pdf", u"paper"},
      Case{u"viewer.exe", u"notes.txt", u"unknown"},
      Case{u"", u"", u"unknown"},
  };
  for (const Case& c : cases) {
    const QString process = QString::fromUtf16(c.process);
    const QString title = QString::fromUtf16(c.title);
    EXPECT_EQ(rules().classify(process, title), QString::fromUtf16(c.expected))
        << process.toStdString() << " / " << title.toStdString();
  }
}

TEST(AppClassifier, TitleRulesAreTriedInFileOrder) {
  // The three names are not in alphabetical order, so a parser that sorted its keys would try
  // "document" first and fail both checks below.
  const auto classifier = AppClassifier::from_json(Json::parse(R"({
    "title_rules": {"paper": ["arxiv"], "video": ["youtube"], "document": ["youtube", "arxiv"]}
  })"));
  // The title holds keywords of all three rules. "paper" wins because it is listed first, not
  // because its word comes first in the title.
  EXPECT_EQ(classifier.classify(QStringLiteral("x.exe"), QStringLiteral("arXiv talk on YouTube")),
            QStringLiteral("paper"));
  EXPECT_EQ(classifier.classify(QStringLiteral("x.exe"), QStringLiteral("YouTube")), QStringLiteral("video"));
}

TEST(AppClassifier, EmptyKeywordsAndNamesNeverMatch) {
  // An empty string is contained in any title, so a blank keyword that was kept would make each
  // window "video". A blank executable, once trimmed, would likewise equal the empty process name
  // and give "coding".
  const auto classifier = AppClassifier::from_json(Json::parse(R"({
    "categories": {"coding": ["  "]},
    "title_rules": {"video": ["", "   "]}
  })"));
  EXPECT_EQ(classifier.classify(QString(), QStringLiteral("anything")), QStringLiteral("unknown"));
  EXPECT_EQ(classifier.classify(QStringLiteral("x.exe"), QStringLiteral("anything")), QStringLiteral("unknown"));
}

TEST(AppClassifier, MalformedRulesAreSkipped) {
  // One wrong shape per level: an array as the whole document, sections that are not objects,
  // categories and rules that are not lists, and list entries that are not strings. Each must
  // parse to a classifier that knows nothing, without an exception.
  constexpr std::array documents = {
      R"([{"categories": {"coding": ["Code.exe"]}}])",
      R"({"categories": ["Code.exe"], "title_rules": "youtube"})",
      R"({"categories": {"coding": "Code.exe"}, "title_rules": {"video": {"k": "youtube"}}})",
      R"({"categories": {"coding": [1, null, ["Code.exe"]]}, "title_rules": {"video": [false]}})",
  };
  for (const char* document : documents) {
    const auto classifier = AppClassifier::from_json(Json::parse(document));
    EXPECT_TRUE(classifier.executables().isEmpty()) << document;
    EXPECT_EQ(classifier.classify(QStringLiteral("Code.exe"), QStringLiteral("YouTube")),
              QStringLiteral("unknown"))
        << document;
  }
  // Skipping works entry by entry: 7 is dropped but its neighbour Code.exe stays, and "video" goes
  // because its value is a string and not a list.
  const auto mixed = AppClassifier::from_json(Json::parse(
      R"({"categories": {"coding": [7, "Code.exe"], "video": "vlc.exe"}, "other": 1})"));
  // Keys are stored case-folded, so a caller that looks up executables() directly has to fold the
  // name first.
  EXPECT_EQ(mixed.executables(), (QHash<QString, QString>{{QStringLiteral("code.exe"), QStringLiteral("coding")}}));
}

TEST(AppClassifier, UnreadableRulesFilesLeaveOnlyThePdfFallback) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path root = dir.path().toStdString();
  const auto write = [&](const char* name, std::string_view bytes) {
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(root / name, std::ios::binary) << bytes;
    return root / name;
  };
  const std::string document = R"({"categories": {"coding": ["Code.exe"]}})";
  // Shows that the document works when intact, so the failures below come from the damage done to
  // it.
  EXPECT_EQ(AppClassifier(write("good.json", document)).classify(QStringLiteral("Code.exe")),
            QStringLiteral("coding"));
  // A byte order mark in front, a lone F6 byte that is not valid UTF-8, a cut after 20 characters
  // inside the word "coding", and a file that was not written. The Latin-1 literal is split
  // because the hex escape would otherwise swallow the "de" that follows.
  const std::array paths = {
      write("bom.json", "\xEF\xBB\xBF" + document),
      write("latin1.json", "{\"categories\": {\"coding\": [\"C\xF6" "de.exe\"]}}"),
      write("cut.json", document.substr(0, 20)),
      root / "missing.json",
  };
  for (const auto& path : paths) {
    const AppClassifier classifier(path);
    EXPECT_EQ(classifier.classify(QStringLiteral("Code.exe")), QStringLiteral("unknown")) << path;
    // The .pdf fallback is built into the classifier and needs no rules, so it survives a failed
    // load.
    EXPECT_EQ(classifier.classify(QStringLiteral("Code.exe"), QStringLiteral("a.pdf")), QStringLiteral("document"))
        << path;
  }
}

// The shipped rules name the common applications.
TEST(AppClassifier, ShippedRulesKnowCommonApplications) {
  // The path starts at the source tree, so the result does not depend on the directory the test
  // runs in.
  const AppClassifier classifier(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets" / "app_categories.json");
  // These rows pin the contents of the rules file as well as the code: after an edit to the JSON,
  // a failure here may mean a lost executable name or a title rule that moved.
  constexpr std::array cases = {
      Case{u"Code.exe", u"main.cpp - nuobobo - Visual Studio Code", u"coding"},
      Case{u"idea64.exe", u"nuobobo – Main.java", u"coding"},
      Case{u"WindowsTerminal.exe", u"PowerShell", u"coding"},
      Case{u"WeChat.exe", u"微信", u"chat"},
      Case{u"steam.exe", u"Steam", u"game"},
      Case{u"YuanShen.exe", u"原神", u"game"},
      Case{u"vlc.exe", u"movie.mkv - VLC media player", u"video"},
      Case{u"chrome.exe", u"Lofi Girl - YouTube - Google Chrome", u"video"},
      Case{u"msedge.exe", u"【4K】猫猫合集_哔哩哔哩_bilibili - Microsoft Edge", u"video"},
      Case{u"msedge.exe", u"Attention Is All You Need - arXiv - Microsoft Edge", u"paper"},
      Case{u"Zotero.exe", u"Zotero", u"paper"},
      Case{u"WINWORD.EXE", u"报告.docx - Word", u"document"},
      Case{u"AcroRd32.exe", u"manual.pdf - Adobe Acrobat Reader", u"document"},
      Case{u"firefox.exe", u"nuobobo/nuobobo: A desktop pet · GitHub — Mozilla Firefox", u"github"},
      Case{u"chrome.exe", u"ChatGPT - Google Chrome", u"ai_chat"},
      Case{u"chrome.exe", u"Qt 6.4 Documentation - Google Chrome", u"browser"},
      Case{u"chrome.exe", u"thesis.pdf - Google Chrome", u"document"},
      Case{u"explorer.exe", u"Downloads", u"unknown"},
      // Linux executable names, bare or as a full path.
      Case{u"code", u"main.cpp - nuobobo - Visual Studio Code", u"coding"},
      Case{u"pycharm", u"nuobobo – main.py", u"coding"},
      Case{u"gnome-terminal-server", u"user@host: ~/nuobobo", u"coding"},
      Case{u"/usr/bin/kitty", u"nvim", u"coding"},
      Case{u"telegram-desktop", u"Telegram", u"chat"},
      Case{u"steam", u"Steam", u"game"},
      Case{u"lutris", u"Lutris", u"game"},
      Case{u"mpv", u"movie.mkv - mpv", u"video"},
      Case{u"firefox", u"Lofi Girl - YouTube — Mozilla Firefox", u"video"},
      Case{u"/usr/lib/firefox-esr/firefox-esr", u"Debian -- Packages", u"browser"},
      Case{u"chromium", u"arXiv.org e-Print archive - Chromium", u"paper"},
      Case{u"soffice.bin", u"report.odt - LibreOffice Writer", u"document"},
      Case{u"okular", u"manual.pdf — Okular", u"document"},
      Case{u"zotero", u"My Library - Zotero", u"paper"},
      Case{u"nautilus", u"Downloads", u"unknown"},
  };
  for (const Case& c : cases) {
    const QString process = QString::fromUtf16(c.process);
    const QString title = QString::fromUtf16(c.title);
    EXPECT_EQ(classifier.classify(process, title), QString::fromUtf16(c.expected))
        << process.toStdString() << " / " << title.toStdString();
  }
}

// The privacy notice promises that chat applications are private: every
// executable the shipped rules call "chat" is also in the shipped privacy rules.
TEST(AppClassifier, ShippedChatApplicationsArePrivate) {
  const auto assets = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets";
  const AppClassifier classifier(assets / "app_categories.json");
  const awareness::PrivacyPolicy privacy(assets / "privacy_rules.json");
  QStringList chat;
  // The map goes from folded executable name to category, so the chat names have to be collected
  // by value.
  for (auto it = classifier.executables().cbegin(); it != classifier.executables().cend(); ++it) {
    if (it.value() == u"chat") {
      chat.append(it.key());
    }
  }
  // With no chat names the loop below would pass without checking anything.
  ASSERT_FALSE(chat.isEmpty());
  for (const QString& name : chat) {
    // The title is left empty, so the executable name alone must make the window private.
    EXPECT_TRUE(privacy.is_private(name, {})) << name.toStdString();
  }
}

// A video site's page stays "video" whatever it is about; pages of the other
// sites keep their own category even when they name a video site.
TEST(AppClassifier, ShippedRulesKeepVideoPagesAboutAiOrCodeVideo) {
  const AppClassifier classifier(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets" / "app_categories.json");
  // Bare site names as keywords cannot satisfy both groups. With "github" tried first, the Copilot
  // video on YouTube would turn into "github"; with "youtube" tried first, the youtube-dl
  // repository page would turn into "video". An edit to the title rules has to keep both groups
  // passing.
  constexpr std::array cases = {
      Case{u"chrome.exe", u"ChatGPT in 10 minutes - YouTube - Google Chrome", u"video"},
      Case{u"firefox", u"Claude vs Gemini: which AI codes better? - YouTube — Mozilla Firefox", u"video"},
      Case{u"chrome.exe", u"Building a GitHub Copilot extension - YouTube - Google Chrome", u"video"},
      Case{u"msedge.exe", u"How to open a pull request - YouTube - Microsoft Edge", u"video"},
      Case{u"chrome.exe", u"LeetCode 75 in Python - YouTube - Google Chrome", u"video"},
      Case{u"chrome.exe", u"Stack Overflow is dying? - YouTube - Google Chrome", u"video"},
      Case{u"msedge.exe", u"ChatGPT 入门教程_哔哩哔哩_bilibili - Microsoft Edge", u"video"},
      Case{u"msedge.exe", u"DeepSeek 论文精读_哔哩哔哩_bilibili - Microsoft Edge", u"video"},
      Case{u"chromium", u"豆包和 Kimi 写代码对比_哔哩哔哩_bilibili - Chromium", u"video"},
      Case{u"chrome.exe", u"Writing a compiler in Rust - Twitch - Google Chrome", u"video"},
      Case{u"chrome.exe", u"YouTube - Google Chrome", u"video"},
      Case{u"chrome.exe", u"哔哩哔哩 (゜-゜)つロ 干杯~-bilibili - Google Chrome", u"video"},
      Case{u"chrome.exe", u"Netflix - Google Chrome", u"video"},
      // The other sites' own pages, naming a video site.
      Case{u"chrome.exe", u"GitHub - ytdl-org/youtube-dl: Command-line program to download videos from YouTube.com - Google Chrome", u"github"},
      Case{u"chrome.exe", u"GitHub - Netflix/zuul: Zuul is a gateway service - Google Chrome", u"github"},
      Case{u"firefox", u"SocialSisterYi/bilibili-API-collect · GitHub — Mozilla Firefox", u"github"},
      Case{u"chrome.exe", u"ChatGPT - Google Chrome", u"ai_chat"},
      Case{u"chrome.exe", u"How to embed a YouTube player - Stack Overflow - Google Chrome", u"coding"},
  };
  for (const Case& c : cases) {
    const QString process = QString::fromUtf16(c.process);
    const QString title = QString::fromUtf16(c.title);
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(classifier.classify(process, title).toStdString(), QString::fromUtf16(c.expected).toStdString())
        << process.toStdString() << " / " << title.toStdString();
  }
}

}  // namespace
}  // namespace nuobobo::behavior
