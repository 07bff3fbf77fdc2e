/*
 * Pins down when a window counts as private, given its executable name, its title and optional
 * custom names. The first tests build small policies from inline JSON and fix the matching rules:
 * whole names for processes, substrings for titles. The next ones feed in malformed documents and
 * unreadable files, which must leave a policy without rules. The last ones load the shipped rules
 * and check them against realistic windows, both private and ordinary.
 */
#include <array>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "awareness/privacy.h"

namespace nuobobo::awareness {
namespace {

using core::Json;

// Goes through the in-memory route, so the text must be valid JSON. Broken bytes are tested
// through files further down.
PrivacyPolicy policy_of(const char* json) {
  return PrivacyPolicy::from_json(Json::parse(json));
}

TEST(PrivacyPolicy, ProcessNamesMatchWholeAfterTrimmingAndFolding) {
  // The rules carry stray spaces and mixed case themselves, so the test shows that both the rule
  // and the queried name are normalised. Full folding turns "ß" into "ss", which is how
  // "straße.exe" meets the rule "STRASSE.exe"; plain lowercasing would keep them apart.
  const auto policy = policy_of(R"({"process_names": ["KeePassXC.exe", " 1Password.EXE ", "STRASSE.exe"]})");
  struct Case {
    const char16_t* process;
    bool expected;
  };
  // The array deduces its type and length from the elements, so a new case needs no count changed,
  // but each one has to be spelled as a `Case`. The strings are plain UTF-16 pointers because a
  // constexpr table cannot hold `QString` objects; the loop converts them.
  constexpr std::array cases = {
      Case{u"keepassxc.exe", true},
      Case{u"  KEEPASSXC.EXE\t", true},
      Case{u"1password.exe", true},
      Case{u"straße.exe", true},  // full case folding
      Case{u"C:\\Program Files\\KeePassXC\\KeePassXC.exe", false},  // no path stripping
      Case{u"keepassxc", false},
      Case{u"keepassxc.exe.bak", false},
      Case{u"", false},
  };
  for (const Case& c : cases) {
    const QString process = QString::fromUtf16(c.process);
    // The title is left empty so that only the process rules can decide.
    EXPECT_EQ(policy.is_private(process, QString()), c.expected) << process.toStdString();
  }
}

TEST(PrivacyPolicy, CustomNamesMatchLikeRulesAndNonStringsAreSkipped) {
  // A default policy has no rules of its own, so a match here can come only from the custom list.
  const PrivacyPolicy policy;
  EXPECT_TRUE(policy.is_private(QStringLiteral("Signal.exe"), {}, QStringList{QStringLiteral(" signal.EXE ")}));
  // Custom names are compared whole as well: "signal" is only part of "signal.exe" and does not
  // match.
  EXPECT_FALSE(policy.is_private(QStringLiteral("Signal.exe"), {}, QStringList{QStringLiteral("signal")}));

  // Only the last element is a plain string. The object and the nested array both contain "a.exe",
  // yet neither is searched; the match comes from "A.exe" after folding.
  const Json custom = Json::parse(R"([42, null, {"name": "a.exe"}, ["a.exe"], "A.exe"])");
  EXPECT_TRUE(policy.is_private(QStringLiteral("a.exe"), {}, custom));
  // The number 42 in the list must not be turned into the text "42".
  EXPECT_FALSE(policy.is_private(QStringLiteral("42"), {}, custom));
  EXPECT_FALSE(policy.is_private(QStringLiteral("a.exe"), {}, Json("a.exe")));  // not a list
  // An empty custom name never matches a window without an executable name.
  EXPECT_FALSE(policy.is_private(QString(), QStringLiteral("x"), QStringList{QString()}));
}

TEST(PrivacyPolicy, TitleKeywordsAreSubstringsInAnyLetterCase) {
  // The spaces around " Incognito " have to be trimmed for "(incognito)" to match, since in that
  // title the word stands directly between brackets. "Private notes" stays ordinary because it
  // holds only part of "InPrivate".
  const auto policy = policy_of(R"({"title_keywords": ["InPrivate", "无痕", " Incognito "]})");
  struct Case {
    const char16_t* title;
    bool expected;
  };
  constexpr std::array cases = {
      Case{u"New tab - [INPRIVATE] - Microsoft Edge", true},
      Case{u"新标签页 - 无痕浏览", true},
      Case{u"Google (incognito)", true},
      Case{u"Private notes", false},
      Case{u"", false},
  };
  for (const Case& c : cases) {
    const QString title = QString::fromUtf16(c.title);
    // This policy has no process rules, so the browser's name plays no part in the result.
    EXPECT_EQ(policy.is_private(QStringLiteral("msedge.exe"), title), c.expected) << title.toStdString();
  }
}

TEST(PrivacyPolicy, EmptyKeywordMakesEveryTitledWindowPrivate) {
  // The blank keyword is trimmed to an empty string and kept, and an empty string is contained in
  // any text. A title of only spaces still counts as no title, so that window is not private.
  const auto policy = policy_of(R"({"title_keywords": ["   "]})");
  EXPECT_TRUE(policy.is_private(QStringLiteral("notepad.exe"), QStringLiteral("a.txt")));
  EXPECT_FALSE(policy.is_private(QStringLiteral("notepad.exe"), QStringLiteral("  ")));
}

TEST(PrivacyPolicy, MalformedRulesAreEmpty) {
  // The first two documents are not objects, the third has the wrong type under each key, and the
  // fourth has lists whose elements are not strings.
  constexpr std::array documents = {
      R"([])",
      R"("process_names")",
      R"({"process_names": "keepass.exe", "title_keywords": {"a": "b"}})",
      R"({"process_names": [1, true, null, ["keepass.exe"]], "title_keywords": [{}]})",
  };
  for (const char* document : documents) {
    const auto policy = policy_of(document);
    EXPECT_TRUE(policy.process_names().isEmpty()) << document;
    EXPECT_TRUE(policy.title_keywords().isEmpty()) << document;
    // "keepass.exe" and "a" both occur in the malformed documents, so a value wrongly picked up
    // from one of them could show here as a match.
    EXPECT_FALSE(policy.is_private(QStringLiteral("keepass.exe"), QStringLiteral("a"))) << document;
  }
  // One bad element does not spoil its list, and an unknown key is ignored.
  const auto mixed = policy_of(R"({"process_names": [1, "bank.exe"], "extra": true})");
  EXPECT_EQ(mixed.process_names(), QSet<QString>{QStringLiteral("bank.exe")});
}

TEST(PrivacyPolicy, UnreadableRulesFilesAreEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path root = dir.path().toStdString();
  const auto write = [&](const char* name, std::string_view bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its path is returned and read.
    std::ofstream(root / name, std::ios::binary) << bytes;
    return root / name;
  };
  const std::string rules = R"({"process_names": ["bank.exe"]})";
  const auto good = write("good.json", rules);
  // The rules after the mark are the same as in the good file, so the three extra bytes alone must
  // cause the rejection.
  const auto bom = write("bom.json", "\xEF\xBB\xBF" + rules);
  // The byte E4 opens a multi-byte sequence in UTF-8, but the "n" after it cannot continue one,
  // which makes the file invalid. The escape ends at "n" because that is not a hexadecimal digit.
  const auto latin1 = write("latin1.json", "{\"process_names\": [\"b\xE4nk.exe\"]}");
  const auto broken = write("broken.json", R"({"process_names": ["bank.exe")");

  // Serves as the control: without it, the empty results below could simply mean that files are
  // never loaded.
  EXPECT_TRUE(PrivacyPolicy(good).is_private(QStringLiteral("bank.exe"), {}));
  // The last two paths are a file that does not exist and the folder itself. Building a policy
  // from any of these must not throw either, as an exception would fail the test.
  for (const auto& path : {bom, latin1, broken, root / "missing.json", root}) {
    const PrivacyPolicy policy(path);
    EXPECT_TRUE(policy.process_names().isEmpty()) << path;
    EXPECT_TRUE(policy.title_keywords().isEmpty()) << path;
  }
}

// The shipped rules keep the promised kinds of applications private.
TEST(PrivacyPolicy, ShippedRulesCoverThePromisedApplications) {
  // Reads the rules from the source tree, so editing that file can make this test and the next one
  // fail without any code change.
  const PrivacyPolicy policy(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets" / "privacy_rules.json");
  constexpr std::array private_processes = {
      u"KeePassXC.exe", u"1Password.exe", u"Bitwarden.exe",  // password managers
      u"Alipay.exe",    u"PayPal.exe",                        // payment
      u"mstsc.exe",     u"AnyDesk.exe",   u"TeamViewer.exe",  // remote desktop
      u"WeChat.exe",    u"QQ.exe",        u"Telegram.exe",   u"Discord.exe",  // chat
      u"OUTLOOK.EXE",   u"Foxmail.exe",   u"thunderbird.exe",                 // mail
      // The same kinds under their Linux executable names.
      u"keepassxc", u"1password", u"remmina", u"rustdesk", u"anydesk",
      u"telegram-desktop", u"signal-desktop", u"element-desktop", u"Discord",
      u"thunderbird", u"evolution", u"geary",
  };
  for (const char16_t* process : private_processes) {
    // With no title given, each name has to be covered by the process rules alone.
    EXPECT_TRUE(policy.is_private(QString::fromUtf16(process), {})) << QString::fromUtf16(process).toStdString();
  }
  constexpr std::array private_titles = {
      u"New Incognito tab - Google Chrome",
      u"新建标签页 - [InPrivate] - Microsoft Edge",
      u"Mozilla Firefox Private Browsing",
      u"新标签页 - 无痕模式",
      u"新标签页 — Mozilla Firefox 隐私浏览",
      u"新分頁 - Google Chrome (無痕模式)",
  };
  for (const char16_t* title : private_titles) {
    // The process is the same for every title and is shown below to be ordinary by itself, so the
    // title must be what makes the window private.
    EXPECT_TRUE(policy.is_private(QStringLiteral("chrome.exe"), QString::fromUtf16(title)))
        << QString::fromUtf16(title).toStdString();
  }
  // These guard against rules that are too broad. The same browser names appear here with harmless
  // titles, so a keyword has to hit the private-mode wording and not the browser's name.
  EXPECT_FALSE(policy.is_private(QStringLiteral("Code.exe"), QStringLiteral("main.cpp - nuobobo - Visual Studio Code")));
  EXPECT_FALSE(policy.is_private(QStringLiteral("chrome.exe"), QStringLiteral("Qt Documentation - Google Chrome")));
  EXPECT_FALSE(policy.is_private(QStringLiteral("explorer.exe"), QStringLiteral("Downloads")));
  EXPECT_FALSE(policy.is_private(QStringLiteral("firefox"), QStringLiteral("Qt Documentation — Mozilla Firefox")));
}

// The notice promises that password managers, payment and banking, remote
// desktop, chat and mail stay private: their web forms in browser windows and
// the desktop meeting applications too. Each row is a window as a browser or
// the application itself names it.
TEST(PrivacyPolicy, ShippedRulesKeepTheWebFormsOfPromisedApplicationsPrivate) {
  const PrivacyPolicy policy(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets" / "privacy_rules.json");
  // Shared by both tables below; the expected result depends on which table a row is in.
  struct Row {
    const char16_t* process;
    const char16_t* title;
  };
  // A row passes if either its process or its title matches, so it does not show which rule
  // applied. Browser rows depend on their titles, since the ordinary table uses the main browsers
  // too. When adding a title keyword, check it against that table as well.
  constexpr std::array rows = {
      // Password-manager vaults, extension pop-ups and the browsers' own.
      Row{u"chrome.exe", u"Vaults | Bitwarden Web vault - Google Chrome"},
      Row{u"firefox", u"Bitwarden — Mozilla Firefox"},
      Row{u"msedge.exe", u"Home – 1Password - Personal - Microsoft Edge"},
      Row{u"chrome.exe", u"LastPass - Google Chrome"},
      Row{u"chrome.exe", u"Dashlane - Google Chrome"},
      Row{u"chrome.exe", u"Keeper Vault - Google Chrome"},
      Row{u"chromium", u"Proton Pass - Chromium"},
      Row{u"chrome.exe", u"Google Password Manager - Google Chrome"},
      Row{u"firefox", u"Passwords — Mozilla Firefox"},
      Row{u"msedge.exe", u"密码管理器 - Microsoft Edge"},
      // Web mail.
      Row{u"chrome.exe", u"Inbox (3) - someone@gmail.com - Gmail - Google Chrome"},
      Row{u"msedge.exe", u"Mail - Someone - Outlook - Microsoft Edge"},
      Row{u"firefox", u"Yahoo Mail — Mozilla Firefox"},
      Row{u"firefox", u"Inbox | someone@proton.me | Proton Mail — Mozilla Firefox"},
      Row{u"chrome.exe", u"QQ邮箱 - Google Chrome"},
      Row{u"chrome.exe", u"网易邮箱6.0版 - Google Chrome"},
      Row{u"firefox", u"Roundcube Webmail :: Inbox — Mozilla Firefox"},
      // Web chat.
      Row{u"chrome.exe", u"(2) WhatsApp - Google Chrome"},
      Row{u"firefox", u"Telegram Web — Mozilla Firefox"},
      Row{u"chrome.exe", u"#general | Friends - Discord - Google Chrome"},
      Row{u"chrome.exe", u"general (Channel) - Team - Slack - Google Chrome"},
      Row{u"msedge.exe", u"Chat | Microsoft Teams - Microsoft Edge"},
      Row{u"chrome.exe", u"Messenger | Facebook - Google Chrome"},
      Row{u"chrome.exe", u"微信网页版 - Google Chrome"},
      // Online meetings, in a browser and as desktop applications.
      Row{u"chrome.exe", u"Meet - abc-defg-hij - Google Chrome"},
      Row{u"chrome.exe", u"Google Meet - Google Chrome"},
      Row{u"chrome.exe", u"Zoom Meeting - Google Chrome"},
      Row{u"firefox", u"Cisco Webex Meetings — Mozilla Firefox"},
      Row{u"chrome.exe", u"腾讯会议 - Google Chrome"},
      Row{u"wemeetapp.exe", u"腾讯会议"},
      Row{u"Webex.exe", u"Webex"},
      Row{u"CiscoCollabHost.exe", u"Meeting"},
      Row{u"GoToMeeting.exe", u"GoTo Meeting"},
      Row{u"Zoom.exe", u"Zoom Workplace"},
      Row{u"zoom", u"Zoom Meeting"},
      Row{u"wemeetapp", u"腾讯会议"},
      Row{u"skypeforlinux", u"Skype"},
      // Remote desktop in a browser.
      Row{u"chrome.exe", u"Chrome Remote Desktop - Google Chrome"},
      // Payment and banking pages.
      Row{u"chrome.exe", u"Checkout - Shop - Google Chrome"},
      Row{u"firefox", u"PayPal Checkout — Mozilla Firefox"},
      Row{u"chrome.exe", u"支付宝 - 网上支付 安全快速！ - Google Chrome"},
      Row{u"msedge.exe", u"微信支付 - Microsoft Edge"},
      Row{u"chrome.exe", u"收银台 - Google Chrome"},
      Row{u"chrome.exe", u"招商银行个人网银 - Google Chrome"},
      Row{u"firefox", u"Bank of America - Online Banking — Mozilla Firefox"},
      Row{u"chrome.exe", u"Payment details - Google Chrome"},
      Row{u"chrome.exe", u"Google Wallet - Google Chrome"},
  };
  for (const Row& row : rows) {
    const QString process = QString::fromUtf16(row.process);
    const QString title = QString::fromUtf16(row.title);
    EXPECT_TRUE(policy.is_private(process, title)) << process.toStdString() << " / " << title.toStdString();
  }
  // Ordinary pages stay ordinary.
  constexpr std::array ordinary = {
      Row{u"chrome.exe", u"How ChatGPT works - YouTube - Google Chrome"},
      Row{u"firefox", u"Rust in 100 seconds - YouTube — Mozilla Firefox"},
      Row{u"chrome.exe", u"GitHub - torvalds/linux: Linux kernel source tree - Google Chrome"},
      Row{u"chrome.exe", u"std::vector - cppreference.com - Google Chrome"},
      Row{u"msedge.exe", u"【4K】猫猫合集_哔哩哔哩_bilibili - Microsoft Edge"},
      Row{u"chrome.exe", u"Attention Is All You Need - arXiv - Google Chrome"},
  };
  // Keywords match inside words and in any letter case, so short ones are risky. A bare "chat"
  // would cover the web chat row that starts with "Chat", but it would also turn the "ChatGPT"
  // page private and fail here.
  for (const Row& row : ordinary) {
    const QString process = QString::fromUtf16(row.process);
    const QString title = QString::fromUtf16(row.title);
    EXPECT_FALSE(policy.is_private(process, title)) << process.toStdString() << " / " << title.toStdString();
  }
}

}  // namespace
}  // namespace nuobobo::awareness
