// Runs the cases of program_cases.json, one GoogleTest test each (so one
// CTest entry each), against the real quillmark-host: natively on Linux and
// under Wine in the Windows build. What a case may say is told at the top of
// program_cases.json; what its checks may be is kCheckKinds, below.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kPlatform = "windows";
constexpr const char* kQuote = "\"";
#else
constexpr const char* kPlatform = "linux";
constexpr const char* kQuote = "'";
#endif

// Which sanitizer the build has, as CMake knows it. AddressSanitizer pads
// each global it guards (a 4-byte int becomes 32) and reserves terabytes of
// address space; ThreadSanitizer's runtime brings its own operator new, so
// profile counts no allocations there.
constexpr bool kUnderAddressSanitizer = QUILLMARK_UNDER_ADDRESS_SANITIZER;
constexpr bool kUnderThreadSanitizer = QUILLMARK_UNDER_THREAD_SANITIZER;

// {path:PATH}: a path as the program prints it for a person to run, in the
// system's one form: under Wine, a Unix path is drive Z: with backslashes.
std::string systemFormPath(const std::string& path) {
  if (std::string_view(kPlatform) != "windows") return path;
  std::string form = path.starts_with('/') ? "Z:" + path : path;
  for (char& c : form) {
    if (c == '/') c = '\\';
  }
  return form;
}

// The words a case's texts may hold, each replaced by what it stands for.
class Words {
 public:
  explicit Words(const std::string& scratch)
      : words_{{"{scratch}", scratch},
               {"{host}", QUILLMARK_HOST_PROGRAM},
               {"{plugin}", QUILLMARK_DEFAULT_PLUGIN},
               {"{tests}", QUILLMARK_HOST_TESTS_DIR},
               {"{module_suffix}", QUILLMARK_MODULE_SUFFIX},
               {"{q}", kQuote},
               {"{version}", QUILLMARK_VERSION},
               {"{int_bytes}", kUnderAddressSanitizer ? "32" : "4"}} {}

  std::string operator()(std::string text) const {
    for (const auto& [word, meaning] : words_) {
      for (std::size_t at; (at = text.find(word)) != std::string::npos;)
        text.replace(at, word.size(), meaning);
    }
    // {module:NAME}: the broken module built from broken/NAME.cpp;
    // {preload:NAME}: the library built from preload/NAME.cpp; then
    // {path:PATH}, which may hold them.
    for (const auto& [word, path] : kNamedFiles) {
      for (std::size_t at; (at = text.find(word)) != std::string::npos;) {
        const std::size_t end = text.find('}', at);
        const std::string name = text.substr(at + word.size(), end - at - word.size());
        text.replace(at, end + 1 - at, path(name));
      }
    }
    return text;
  }

 private:
  static constexpr std::pair<std::string_view, std::string (*)(const std::string&)> kNamedFiles[] =
      {{"{module:", &brokenModule}, {"{preload:", &preloadLibrary}, {"{path:", &systemFormPath}};
  std::vector<std::pair<std::string, std::string>> words_;
};

std::string normalised(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  }
  return text;
}

// A file's contents as a case gives them: a text, {"json": value}, a list
// of pieces (texts and {"repeat": text, "times": n} or {"repeat": text,
// "until": size}, where {i} counts the repeats from 1), or
// {"copy": file, "size"/"size_less": n, "size_fraction": [a, b],
// "set_byte": [at, value]}.
std::string contents(const Json& given, const Words& words) {
  if (given.is_string()) return words(given.get<std::string>());
  if (given.is_array()) {
    std::string text;
    for (const Json& piece : given) {
      if (!piece.is_object()) {
        text += contents(piece, words);
        continue;
      }
      const std::string repeated = piece.at("repeat").get<std::string>();
      for (std::size_t i = 1;; ++i) {
        if (piece.contains("times") ? i > piece["times"].get<std::size_t>()
                                    : text.size() >= piece.at("until").get<std::size_t>())
          break;
        std::string each = repeated;
        const std::size_t at = each.find("{i}");
        if (at != std::string::npos) each.replace(at, 3, std::to_string(i));
        text += each;
      }
    }
    return text;
  }
  if (given.contains("json")) return given["json"].dump();
  std::string bytes = fileBytes(words(given.at("copy").get<std::string>()));
  if (bytes.empty()) throw std::runtime_error("nothing to copy in " + given.dump());
  std::size_t size = bytes.size();
  if (given.contains("size")) size = given["size"].get<std::size_t>();
  if (given.contains("size_less")) size -= given["size_less"].get<std::size_t>();
  if (given.contains("size_fraction"))
    size = size * given["size_fraction"][0].get<std::size_t>() /
           given["size_fraction"][1].get<std::size_t>();
  bytes.resize(size);
  if (given.contains("set_byte"))
    bytes.at(given["set_byte"][0].get<std::size_t>()) =
        static_cast<char>(given["set_byte"][1].get<int>());
  return bytes;
}

// Makes a file a case asks for before the run; returns whether it is a
// plain file, whose bytes the run must then leave as they are.
bool make(const std::string& path, const Json& given, const Words& words) {
  fs::create_directories(fs::path(path).parent_path());
  if (given.is_object() && given.contains("folder")) {
    fs::create_directories(path);
    return false;
  }
  if (given.is_object() && given.contains("symlink")) {
    fs::create_symlink(words(given["symlink"].get<std::string>()), path);
    return false;
  }
#ifndef _WIN32
  if (given.is_object() && given.contains("fifo")) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no FIFO " + path);
    return false;
  }
#endif
  std::ofstream(path, std::ios::binary) << contents(given, words);
  return true;
}

const Json& lookUp(const Json& document, const std::string& pointer) {
  return document.at(Json::json_pointer(pointer));
}

// What a check of a case looks at: standard output or error, or a file the
// run wrote (`what` names it in messages), as bytes and as text with "\r\n"
// read as "\n".
struct Subject {
  std::string what;
  std::string bytes;
  std::string text;
  std::vector<std::string> lines;
};

// The subject's text as one JSON document, or nullopt (a failure) if it is not one.
std::optional<Json> documentOf(const Subject& subject) {
  if (!Json::accept(subject.text)) {
    ADD_FAILURE() << subject.what << " is not one JSON document:\n" << subject.text;
    return std::nullopt;
  }
  return Json::parse(subject.text);
}

// A kind of check a case may ask of what it printed or wrote: the key it
// goes by, the check of the key's value, and what it checks.
struct CheckKind {
  std::string_view name;
  void (*check)(const Subject&, const Json& value, const Words& words);
  std::string_view text;
};

constexpr CheckKind kCheckKinds[] = {
    {"approved",
     [](const Subject& s, const Json& value, const Words&) {
       const std::string golden = value.get<std::string>();
       const std::string approved = std::string(QUILLMARK_HOST_TESTS_DIR) + "/goldens/" + golden;
       std::string received = golden;
       received.replace(received.find(".approved."), 10, ".received.");
       received = std::string(QUILLMARK_RECEIVED_DIR) + "/" + received;
       if (s.bytes == fileBytes(approved)) {
         fs::remove(received);
       } else {
         std::ofstream(received, std::ios::binary) << s.bytes;
         ADD_FAILURE() << s.what << " differs from " << approved << "\nreceived: " << received
                       << "\nto approve it: cp '" << received << "' '" << approved << "'";
       }
     },
     "a file of goldens/, byte for byte (\"\\r\\n\" too); on a mismatch the output is kept as "
     ".received. in the build's folder, and approving it is a deliberate copy"},
    {"is",
     [](const Subject& s, const Json& value, const Words& words) {
       EXPECT_EQ(s.text, words(value.get<std::string>())) << s.what;
     },
     "the whole text"},
    {"has",
     [](const Subject& s, const Json& value, const Words& words) {
       for (const Json& each : value)
         EXPECT_THAT(s.text, ::testing::HasSubstr(words(each.get<std::string>()))) << s.what;
     },
     "[texts], each found in it"},
    {"lacks",
     [](const Subject& s, const Json& value, const Words& words) {
       for (const Json& each : value)
         EXPECT_THAT(s.text, ::testing::Not(::testing::HasSubstr(words(each.get<std::string>()))))
             << s.what;
     },
     "[texts], none found in it"},
    {"in_order",
     [](const Subject& s, const Json& value, const Words& words) {
       std::size_t from = 0;
       for (const Json& each : value) {
         const std::string part = words(each.get<std::string>());
         const std::size_t at = s.text.find(part, from);
         ASSERT_NE(at, std::string::npos)
             << s.what << ": no " << part << " after byte " << from << ":\n"
             << s.text;
         from = at + part.size();
       }
     },
     "[texts], each found after the one before"},
    {"at",
     [](const Subject& s, const Json& value, const Words& words) {
       for (const auto& [offset, part] : value.items()) {
         const std::string bytes = words(part.get<std::string>());
         EXPECT_EQ(
             s.text.substr(std::min<std::size_t>(std::stoul(offset), s.text.size()), bytes.size()),
             bytes)
             << s.what << " at byte " << offset;
       }
     },
     "{byte offset: text}, each text found at its offset"},
    {"lines",
     [](const Subject& s, const Json& value, const Words&) {
       EXPECT_EQ(s.lines.size(), value.get<std::size_t>()) << s.what << ":\n" << s.text;
     },
     "how many lines it has (for a trace, count frames and panels with lines_starting instead, "
     "so the panel's shape may change)"},
    {"has_line",
     [](const Subject& s, const Json& value, const Words& words) {
       for (const Json& each : value)
         EXPECT_THAT(s.lines, ::testing::Contains(words(each.get<std::string>()))) << s.what;
     },
     "[whole lines], each one of its lines"},
    {"line_starts",
     [](const Subject& s, const Json& value, const Words& words) {
       for (const Json& each : value)
         EXPECT_THAT(s.lines,
                     ::testing::Contains(::testing::StartsWith(words(each.get<std::string>()))))
             << s.what;
     },
     "[texts], each the start of one of its lines"},
    {"last_line",
     [](const Subject& s, const Json& value, const Words&) {
       const std::string last = s.lines.empty() ? "" : s.lines.back();
       EXPECT_TRUE(std::regex_match(last, std::regex(value.get<std::string>())))
           << s.what << ": last line " << last;
     },
     "a regular expression its last line matches"},
    {"each_line",
     [](const Subject& s, const Json& value, const Words&) {
       const std::regex pattern(value.get<std::string>());
       for (const std::string& line : s.lines)
         EXPECT_TRUE(std::regex_match(line, pattern)) << s.what << ": " << line;
     },
     "a regular expression every line matches"},
    {"matches",
     [](const Subject& s, const Json& value, const Words&) {
       for (const Json& each : value)
         EXPECT_TRUE(std::regex_search(s.text, std::regex(each.get<std::string>())))
             << s.what << " does not match " << each.get<std::string>() << ":\n"
             << s.text;
     },
     "[regular expressions], each found in it"},
    {"lines_starting",
     [](const Subject& s, const Json& value, const Words&) {
       for (const auto& item : value.items()) {
         const std::string prefix = item.key();
         EXPECT_EQ(
             std::count_if(s.lines.begin(), s.lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }),
             item.value().get<long>())
             << s.what << ": lines starting " << prefix;
       }
     },
     "{prefix: how many of its lines start with it}"},
    {"each_line_json",
     [](const Subject& s, const Json&, const Words&) {
       for (const std::string& line : s.lines)
         EXPECT_TRUE(Json::accept(line)) << s.what << ": " << line;
     },
     "true: each line is JSON"},
    {"json",
     [](const Subject& s, const Json& value, const Words& words) {
       const std::optional<Json> document = documentOf(s);
       if (!document) return;
       for (const auto& [pointer, wanted] : value.items()) {
         EXPECT_EQ(lookUp(*document, pointer),
                   wanted.is_string() ? Json(words(wanted.get<std::string>())) : wanted)
             << s.what << " at " << pointer;
       }
     },
     "{JSON pointer: value}: it is one JSON document, holding each value there"},
    {"json_matches",
     [](const Subject& s, const Json& value, const Words&) {
       const std::optional<Json> document = documentOf(s);
       if (!document) return;
       for (const auto& [pointer, wanted] : value.items()) {
         const Json found = lookUp(*document, pointer);
         EXPECT_TRUE(found.is_string() && std::regex_match(found.get<std::string>(),
                                                           std::regex(wanted.get<std::string>())))
             << s.what << " at " << pointer << ": " << found;
       }
     },
     "{JSON pointer: regular expression}: one JSON document, a string there matching it"},
    {"json_keys",
     [](const Subject& s, const Json& value, const Words&) {
       const std::optional<Json> document = documentOf(s);
       if (!document) return;
       for (const auto& [pointer, wanted] : value.items()) {
         std::vector<std::string> keys;
         for (const auto& item : lookUp(*document, pointer).items()) keys.push_back(item.key());
         EXPECT_EQ(keys, wanted.get<std::vector<std::string>>()) << s.what << " at " << pointer;
       }
     },
     "{JSON pointer: [keys]}: one JSON document, the object there having those keys, in order"},
    {"json_lacks",
     [](const Subject& s, const Json& value, const Words&) {
       const std::optional<Json> document = documentOf(s);
       if (!document) return;
       for (const Json& pointer : value)
         EXPECT_FALSE(document->contains(Json::json_pointer(pointer.get<std::string>())))
             << s.what << " has " << pointer;
     },
     "[JSON pointers]: one JSON document, with nothing at any of them"},
};

const CheckKind* checkKind(std::string_view name) {
  for (const CheckKind& kind : kCheckKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

// Checks what a stream or a written file holds, by each check the case asks.
void check(const std::string& what, const std::string& bytes, const Json& expected,
           const Words& words) {
  Subject subject{what, bytes, normalised(bytes), {}};
  subject.lines = linesOf(subject.text);
  for (const auto& [key, value] : expected.items()) {
    if (const CheckKind* kind = checkKind(key)) {
      kind->check(subject, value, words);
    } else {
      ADD_FAILURE() << what << ": no check named " << key;
    }
  }
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A case's value for `key`, or an empty object when it has none.
const Json& part(const Json& program, const char* key) {
  static const Json kNone = Json::object();
  return program.contains(key) ? program[key] : kNone;
}

void runCase(const std::string& name, const Json& program) {
  // clang-format off
  static const std::set<std::string> kKeys = {
      "name", "args", "stdin", "files", "outputs_untouched", "status", "stdout", "stderr",
      "written", "folder_holds", "platform", "shell", "run_as", "folder",
      "without_address_sanitizer", "without_thread_sanitizer"};
  // clang-format on
  for (const auto& item : program.items())
    ASSERT_TRUE(kKeys.count(item.key())) << "a case has no key named " << item.key();
  const std::string scratch = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/cases/" + name;
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const Words words(scratch);

  std::map<std::string, std::string> kept;  // files to be left as they are: path, bytes
  for (const auto& [path, given] : part(program, "files").items()) {
    if (make(words(path), given, words)) kept[words(path)] = fileBytes(words(path));
  }
  ProgramStart start;
  for (const Json& argument : part(program, "args"))
    start.arguments.push_back(words(argument.get<std::string>()));
  // Files the user had where the run would write: they must stay as they
  // were, with nothing left beside them.
  const std::string outputs = scratch + "/outputs";
  if (program.value("outputs_untouched", false)) {
    fs::create_directories(outputs);
    for (const char* file : {"trace.jsonl", "picture.png"}) {
      const std::string path = outputs + "/" + file;
      kept[path] = std::string("an earlier ") + file + "\n";
      std::ofstream(path, std::ios::binary) << kept[path];
    }
    start.arguments.insert(start.arguments.end(), {"--trace", outputs + "/trace.jsonl", "--png",
                                                   outputs + "/picture.png"});
  }
  if (program.contains("stdin")) start.input = contents(program["stdin"], words);
  start.shell = words(program.value("shell", std::string()));
  if (program.contains("run_as")) {
    start.program = words(program["run_as"].get<std::string>());
    fs::create_directories(fs::path(start.program).parent_path());
    fs::create_symlink(QUILLMARK_HOST_PROGRAM, start.program);
  }
  start.folder = std::string(QUILLMARK_HOST_TESTS_DIR) + "/goldens";
  if (program.contains("folder")) {
    start.folder = words(program["folder"].get<std::string>());
    fs::create_directories(start.folder);
  }

  const ProgramRun run = runProgram(start);
  const std::string shown = "standard output:\n" + run.out + "\nstandard error:\n" + run.err;
  const Json status = program.value("status", Json(0));
  if (status == "not 0") {
    EXPECT_NE(run.exitStatus, 0) << shown;
  } else if (status.is_string()) {
    EXPECT_EQ(static_cast<std::uint32_t>(run.exitStatus),
              std::stoul(status.get<std::string>(), nullptr, 16))
        << shown;
  } else {
    EXPECT_EQ(run.exitStatus, status.get<int>()) << shown;
  }
  check("standard output", run.out, part(program, "stdout"), words);
  check("standard error", run.err, part(program, "stderr"), words);
  for (const auto& [path, expected] : part(program, "written").items()) {
    check(words(path), fileBytes(words(path)), expected, words);
    kept.erase(words(path));
  }
  for (const auto& [path, bytes] : kept) EXPECT_EQ(fileBytes(path), bytes) << path << " changed";
  if (program.value("outputs_untouched", false)) {
    EXPECT_THAT(namesIn(outputs), ::testing::ElementsAre("picture.png", "trace.jsonl"));
  }
  for (const auto& [folder, names] : part(program, "folder_holds").items())
    EXPECT_EQ(namesIn(words(folder)), names.get<std::vector<std::string>>()) << folder;
}

// Whether a case applies here, and as what: a case's "linux" or "windows"
// object replaces its keys of the same names on that platform.
bool applies(const Json& program) {
  if (program.contains("platform") && program["platform"] != kPlatform) return false;
#ifdef _WIN32
  // No POSIX shell, and no symbolic link a test can make.
  if (program.contains("shell") || program.contains("run_as")) return false;
#endif
  // A library to put before the C library exists only where it was built.
  if (!QUILLMARK_HAS_PRELOAD && program.dump().find("{preload:") != std::string::npos) return false;
  return !(kUnderAddressSanitizer && program.value("without_address_sanitizer", false)) &&
         !(kUnderThreadSanitizer && program.value("without_thread_sanitizer", false));
}

Json forThisPlatform(Json program) {
  if (program.contains(kPlatform)) {
    const Json differences = program[kPlatform];
    program.merge_patch(differences);
  }
  // Where the program's operator new does not see every allocation.
  constexpr bool kAllocationsUncounted =
      std::string_view(kPlatform) == "windows" || kUnderThreadSanitizer;
  if (kAllocationsUncounted && program.contains("allocations_uncounted")) {
    const Json differences = program["allocations_uncounted"];
    program.merge_patch(differences);
  }
  // Where a module's _exit and _Exit end the process unseen
  // (host/platform/process.h).
  constexpr bool kImmediateExitsUnseen =
      std::string_view(kPlatform) == "windows" || kUnderAddressSanitizer || kUnderThreadSanitizer;
  if (kImmediateExitsUnseen && program.contains("immediate_exits_unseen")) {
    const Json differences = program["immediate_exits_unseen"];
    program.merge_patch(differences);
  }
  // Where the program names code without its file and line: libdw finds
  // none in the line tables Clang 14 writes (the sanitizer builds).
#if defined(__clang__)
  constexpr bool kLineTablesUnread = true;
#else
  constexpr bool kLineTablesUnread = false;
#endif
  if (kLineTablesUnread && program.contains("line_tables_unread")) {
    const Json differences = program["line_tables_unread"];
    program.merge_patch(differences);
  }
  program.erase("linux");
  program.erase("windows");
  program.erase("allocations_uncounted");
  program.erase("immediate_exits_unseen");
  program.erase("line_tables_unread");
  return program;
}

class ProgramCase : public ::testing::Test {
 public:
  ProgramCase(std::string name, Json program)
      : name_(std::move(name)), program_(std::move(program)) {}
  void TestBody() override { runCase(name_, program_); }

 private:
  std::string name_;
  Json program_;
};

class TableUnread : public ::testing::Test {
 public:
  explicit TableUnread(std::string why) : why_(std::move(why)) {}
  void TestBody() override { FAIL() << QUILLMARK_PROGRAM_CASES << ": " << why_; }

 private:
  std::string why_;
};

// Registered as the program starts, before GoogleTest lists or runs tests.
const bool kRegistered = [] {
  try {
    const std::string text = fileBytes(QUILLMARK_PROGRAM_CASES);
    const Json table = Json::parse(text, nullptr, true, true);
    std::set<std::string> names;
    for (const Json& each : table.at("cases")) {
      const Json program = forThisPlatform(each);
      const std::string name = program.at("name").get<std::string>();
      if (!names.insert(name).second) throw std::runtime_error("two cases named " + name);
      // The case's line, for a failure to point at.
      const std::size_t at = text.find("\"name\": \"" + name + "\"");
      const int line =
          at == std::string::npos
              ? 0
              : static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
      if (applies(program)) {
        ::testing::RegisterTest(
            "HostProgram", name.c_str(), nullptr, nullptr, QUILLMARK_PROGRAM_CASES, line,
            [=]() -> ::testing::Test* { return new ProgramCase(name, program); });
      }
    }
  } catch (const std::exception& error) {
    const std::string why = error.what();
    ::testing::RegisterTest("HostProgram", "TableReads", nullptr, nullptr, __FILE__, __LINE__,
                            [=]() -> ::testing::Test* { return new TableUnread(why); });
  }
  return true;
}();

// The kinds of check, each with what it checks, printed for whoever writes a
// case (`host_program_tests --gtest_filter=ProgramCaseChecks.*`); each must
// say what it checks and be asked for by some case on some platform, so the
// table holds no kind that nothing tests.
TEST(ProgramCaseChecks, EachSaysWhatItChecksAndACaseAsksForIt) {
  std::set<std::string> asked;
  const auto note = [&](const Json& checks) {
    for (const auto& item : checks.items()) asked.insert(item.key());
  };
  const Json table = Json::parse(fileBytes(QUILLMARK_PROGRAM_CASES), nullptr, true, true);
  for (const Json& each : table.at("cases")) {
    for (const char* platform : {"linux", "windows"}) {
      const Json program = [&] {
        Json merged = each;
        if (merged.contains(platform)) merged.merge_patch(Json(each[platform]));
        return merged;
      }();
      note(part(program, "stdout"));
      note(part(program, "stderr"));
      for (const auto& written : part(program, "written").items()) {
        if (written.value().is_object()) note(written.value());
      }
    }
  }
  for (const CheckKind& kind : kCheckKinds) {
    std::cout << "  \"" << kind.name << "\"  " << kind.text << "\n";
    EXPECT_FALSE(kind.text.empty()) << kind.name;
    EXPECT_TRUE(asked.count(std::string(kind.name))) << "no case asks for " << kind.name;
  }
}

}  // namespace
}  // namespace quillmark::host::test
