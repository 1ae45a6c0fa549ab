// --json output: every string as the JSON string of its bytes, the rest as
// nlohmann writes it, and read back to the same bytes.

#include "host/output/json_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quillmark::host {
namespace {

struct Case {
  std::string bytes;
  std::string written;
};

TEST(JsonOutput, WritesEachStringAsItsBytes) {
  const Case cases[] = {
      {"plain.so", R"("plain.so")"},
      {"we\"ird\nm.so", R"("we\"ird\nm.so")"},
      {"tab\tback\\slash\x01\x1f\x7f", "\"tab\\tback\\\\slash\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      // Each byte of what is not UTF-8, a lone low surrogate.
      {"b\xff"
       "d.so",
       R"("b\udcffd.so")"},
      {"cut \xe2\x82", R"("cut \udce2\udc82")"},
      {"overlong \xc0\xaf", R"("overlong \udcc0\udcaf")"},
      {"", R"("")"},
  };
  for (const Case& each : cases) EXPECT_EQ(jsonString(each.bytes), each.written) << each.bytes;
}

// For text that is UTF-8, what nlohmann writes, byte for byte, on one line
// and indented.
TEST(JsonOutput, WritesUtf8DocumentsAsNlohmannDoes) {
  const nlohmann::json document = nlohmann::json::parse(R"({"plugin": "a\"b\u0001\u00e9",
      "checks": [{"name": "x", "frame": 3, "pictures": [], "ok": true}, {}],
      "empty": {}, "number": 1.5, "none": null, "list": [1, [2, "\n"]]})");
  EXPECT_EQ(jsonText(document), document.dump());
  EXPECT_EQ(jsonText(document, 2), document.dump(2));
  nlohmann::ordered_json ordered;
  ordered["z"] = "last";
  ordered["a"] = {1, 2};
  EXPECT_EQ(jsonText(ordered), ordered.dump());
}

TEST(JsonOutput, ReadsBackTheBytes) {
  nlohmann::json document;
  document["path"] =
      "b\xff"
      "d\x01.so";
  document["text \\udcff as typed"] = "\\udc80 \\\\udc81 \x01\x01 \xe2\x82";
  document["list"] = {"\xc0", "fine"};
  for (const int indent : {-1, 2}) {
    const auto read = readJsonText(jsonText(document, indent));
    ASSERT_TRUE(read.has_value()) << jsonText(document, indent);
    EXPECT_EQ(*read, document);
  }
  EXPECT_FALSE(readJsonText("{\"x\": ").has_value());
}

}  // namespace
}  // namespace quillmark::host
