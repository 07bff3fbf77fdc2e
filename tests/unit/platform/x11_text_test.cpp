/*
 * Checks three text rules of the X11 code without a display: decoding a window name by its
 * property type, taking the program name from a process link, and telling whether a client's
 * machine name means this host. Each test feeds a table of inputs to one function and compares the
 * answer. No state is shared between them, so they can run in any order.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "platform/x11_connection.h"

namespace nuobobo::platform {
namespace {

constexpr xcb_atom_t UTF8 = 300;
constexpr xcb_atom_t COMPOUND = 301;

X11Property text_property(xcb_atom_t type, std::string_view bytes, std::uint8_t format = 8) {
  return X11Property{type, format, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

TEST(DecodeWindowName, ByTheTextTypeOfTheProperty) {
  struct Case {
    const char* name;
    X11Property property;
    // No value means the property could not be read as text; an empty string means a readable
    // title that is blank. The table needs both.
    std::optional<QString> expected;
  };
  // é is the single byte E9 in STRING and C3 A9 in UTF-8, so the type has to choose the decoder.
  // Compound text is read only while it holds no escape sequence: one starting with 1B switches
  // the character set, and its bytes would come out as nonsense.
  const std::array cases = {
      Case{"UTF-8", text_property(UTF8, "\xe7\xb3\xaf\xe6\xb3\xa2 caf\xc3\xa9"), QStringLiteral("糯波 café")},
      Case{"STRING is Latin-1", text_property(XCB_ATOM_STRING, "caf\xe9"), QStringLiteral("café")},
      Case{"plain compound text", text_property(COMPOUND, "Terminal \xe9"), QStringLiteral("Terminal é")},
      Case{"compound text with escapes", text_property(COMPOUND, "\x1b$(B\x30\x21"), std::nullopt},
      Case{"empty UTF-8", text_property(UTF8, ""), QString()},
      Case{"another type", text_property(XCB_ATOM_CARDINAL, "abcd"), std::nullopt},
      Case{"16-bit format", text_property(UTF8, "abcd", 16), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_window_name(c.property, UTF8, COMPOUND), c.expected);
  }
}

// An atom the server does not know is XCB_ATOM_NONE. If both text atoms are missing, a property of
// type NONE equals either of them, and must still not be decoded.
TEST(DecodeWindowName, NoTypeAtomMeansNoSuchText) {
  EXPECT_EQ(decode_window_name(text_property(XCB_ATOM_NONE, "x"), XCB_ATOM_NONE, XCB_ATOM_NONE), std::nullopt);
}

TEST(ExecutableBaseName, FromTheProcessLink) {
  struct Case {
    std::string_view target;
    QString expected;
  };
  // Linux adds " (deleted)" to the link when the program file has been removed, as after an
  // upgrade, and the ending is taken off. In the last case removing it would leave nothing, so the
  // name stays as it is.
  const std::array cases = {
      Case{"/usr/bin/xterm", QStringLiteral("xterm")},
      Case{"/usr/lib/firefox-esr/firefox-esr (deleted)", QStringLiteral("firefox-esr")},
      Case{"/opt/My App/run.bin", QStringLiteral("run.bin")},
      Case{"/home/user/\xe7\xb3\xaf\xe6\xb3\xa2", QStringLiteral("糯波")},
      Case{"relative", QStringLiteral("relative")},
      Case{" (deleted)", QStringLiteral(" (deleted)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target));
    EXPECT_EQ(executable_base_name(c.target), c.expected);
  }
}

TEST(NamesThisHost, SameNameOrSameFirstLabelOfABareName) {
  struct Case {
    std::string_view client;
    std::string_view host;
    bool same;
  };
  // Letter case does not matter. The first label decides only when one side has no dot: "desk"
  // matches "desk.example.org", but two full names must agree completely, so the two different
  // domains fail. An empty name on either side matches nothing.
  constexpr std::array cases = {
      Case{"desk", "desk", true},
      Case{"DESK", "desk", true},
      Case{"desk.example.org", "desk", true},
      Case{"desk", "desk.example.org", true},
      Case{"desk.example.org", "desk.example.org", true},
      Case{"desk.example.org", "desk.other.org", false},
      Case{"laptop", "desk", false},
      Case{"", "desk", false},
      Case{"desk", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.client) + " / " + std::string(c.host));
    EXPECT_EQ(names_this_host(c.client, c.host), c.same);
  }
}

}  // namespace
}  // namespace nuobobo::platform
