// How an error line shows a name: bare when plain, otherwise quoted with
// everything that could break the line or the quotes escaped.

#include "host/output/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark::host {
namespace {

using namespace std::string_literals;

// Names with spaces, a leading space or dash, a slash or well-formed UTF-8 such as "Zoë" all come
// back unchanged.
TEST(ShownName, PlainNamesAreBare) {
  for (const std::string name : {"scene.json", "/tmp/a b/Zoë.so", " -1", "./--calls"})
    EXPECT_EQ(shownName(name), name);
}

// An empty name, control bytes, DEL, quotes, backslashes or ill-formed UTF-8 make the name quoted.
// Bad bytes show as \x escapes, while well-formed UTF-8 in the same name, as in the last case,
// stays as it is.
TEST(ShownName, AnythingOddIsQuotedAndEscaped) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // The `s` suffix on the NUL case keeps the embedded NUL in the string; without it the literal
  // would end at "nul".
  const Case cases[] = {
      {"", R"("")"},
      {"no\nsuch.so", R"("no\nsuch.so")"},
      {"a\tb\rc", R"("a\tb\rc")"},
      {"bad\x1b[2Jname", R"("bad\x1b[2Jname")"},
      {"nul\0here"s, R"("nul\x00here")"},
      {"del\x7f", R"("del\x7f")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"latin1-\xe9t\xe9.so", R"("latin1-\xe9t\xe9.so")"},
      {"cut-\xe2\x82", R"("cut-\xe2\x82")"},
      {"Zo\xc3\xab\n", R"("Zoë\n")"},
  };
  for (const Case& each : cases) EXPECT_EQ(shownName(each.name), each.shown) << each.name;
}

// Quotes::Always quotes even plain and empty names, and escapes as the default mode does.
TEST(ShownName, AValueWithinASentenceIsAlwaysQuoted) {
  EXPECT_EQ(shownName(" -1", Quotes::Always), R"(" -1")");
  EXPECT_EQ(shownName("everything", Quotes::Always), R"("everything")");
  EXPECT_EQ(shownName("", Quotes::Always), R"("")");
  EXPECT_EQ(shownName("a\nb", Quotes::Always), R"("a\nb")");
}

}  // namespace
}  // namespace quillmark::host
