/*
 * Turns check results into the text report's lines and count line, or into one JSON object, and
 * reads a single check back out of such an object. A check's child puts tokenLine before its JSON
 * report; the validator strips that line with reportAfterToken and rebuilds the result with
 * checkInReport, so the keys writeJsonReport writes and checkInReport reads must keep the same
 * names. The counts treat every outcome other than Passed and Skipped as failed.
 */
#include "host/validate/report.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <random>

#include "host/output/json_output.h"

namespace quillmark::host {

namespace {

struct Counts {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
};

// Each result lands in exactly one count, so passed + failed + skipped always equals
// results.size().
Counts countOf(const std::vector<CheckResult>& results) {
  Counts counts;
  for (const CheckResult& result : results) {
    if (result.outcome == Outcome::Passed) {
      ++counts.passed;
    } else if (result.outcome == Outcome::Skipped) {
      ++counts.skipped;
    } else {
      ++counts.failed;
    }
  }
  return counts;
}

}  // namespace

void writeResultLines(std::ostream& out, const CheckResult& result) {
  out << result.name << ": " << outcomeText(result.outcome);
  if (!result.message.empty()) out << ": " << result.message;
  out << "\n";
  // A passed or skipped check ends at its first line; the reproduce, draw and written lines are
  // only for failures.
  if (!isFailure(result.outcome)) return;
  out << "  reproduce: " << result.reproduce << "\n";
  if (!result.drawScene.empty()) out << "  draw the scene: " << result.drawScene << "\n";
  if (!result.runCannotShow.empty()) {
    out << "  run cannot show it: " << result.runCannotShow << "; the reproduce line replays it\n";
  }
  if (!result.sceneFile.empty()) {
    out << "  written: " << result.sceneFile;
    // The pictures share the scene file's line and are printed only when a scene file was written.
    for (const std::string& picture : result.pictures) out << ", " << picture;
    out << "\n";
  }
}

void writeCountLine(std::ostream& out, const std::vector<CheckResult>& results) {
  const Counts counts = countOf(results);
  out << counts.passed << " passed, " << counts.failed << " failed";
  if (counts.skipped > 0) out << ", " << counts.skipped << " skipped";
  out << "\n";
}

void writeJsonReport(std::ostream& out, const std::string& plugin, std::uint64_t seed,
                     const std::vector<CheckResult>& results) {
  nlohmann::json report;
  report["plugin"] = plugin;
  report["seed"] = seed;
  report["checks"] = nlohmann::json::array();
  for (const CheckResult& result : results) {
    nlohmann::json each;
    each["name"] = result.name;
    each["result"] = outcomeText(result.outcome);
    each["message"] = result.message;
    // The frame goes out only above 0, since 0 stands for a scene of one frame; checkInReport sets
    // it only when the key is there.
    if (isFailure(result.outcome)) each["reproduce"] = result.reproduce;
    if (!result.sceneFile.empty()) {
      each["scene"] = result.sceneFile;
      each["pictures"] = result.pictures;
      if (result.frame > 0) each["frame"] = result.frame;
    }
    if (!result.drawScene.empty()) each["drawScene"] = result.drawScene;
    if (!result.runCannotShow.empty()) each["runCannotShow"] = result.runCannotShow;
    if (result.moduleRefused) each["moduleRefused"] = true;
    report["checks"].push_back(each);
  }
  const Counts counts = countOf(results);
  report["passed"] = counts.passed;
  report["failed"] = counts.failed;
  report["skipped"] = counts.skipped;
  out << jsonText(report, 2) << "\n";
}

// Four draws, each written as hex and left-padded to 8 digits, so the token is always 32 hex
// digits; e.g. 0xab gives "ab" with end at part+2, so 6 zeros are added to make "000000ab".
std::string newReportToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    const auto end = std::to_chars(part, part + 8, std::uint32_t{random()}, 16).ptr;
    token += std::string(static_cast<std::size_t>(part + 8 - end), '0') + std::string(part, end);
  }
  return token;
}

std::string tokenLine(std::string_view token) { return "report " + std::string(token) + "\n"; }

std::optional<std::string_view> reportAfterToken(std::string_view text, std::string_view token) {
  // The line without its end, which a stream in text mode may have made "\r\n".
  const std::string line = tokenLine(token);
  // The token line without its closing "\n", so that either line ending can be accepted after it.
  const std::string_view start = std::string_view(line).substr(0, line.size() - 1);
  // An empty token is never accepted, so some token must be matched before any report is believed.
  if (token.empty() || !text.starts_with(start)) return std::nullopt;
  text.remove_prefix(start.size());
  // Both "report T\n{...}" and "report T\r\n{...}" yield "{...}"; anything else after the token
  // fails.
  if (text.starts_with('\r')) text.remove_prefix(1);
  if (!text.starts_with('\n')) return std::nullopt;
  return text.substr(1);
}

std::optional<CheckResult> checkInReport(std::string_view report) {
  const std::optional<nlohmann::json> read = readJsonText(report);
  if (!read) return std::nullopt;
  const nlohmann::json& parsed = *read;
  // Only a report of exactly one check is accepted; a whole run's report with several checks gives
  // nullopt.
  if (!parsed.is_object() || !parsed.contains("checks") || !parsed["checks"].is_array() ||
      parsed["checks"].size() != 1 || !parsed["checks"][0].is_object()) {
    return std::nullopt;
  }
  const nlohmann::json& check = parsed["checks"][0];
  // A missing key or one that is not a string reads as an empty string rather than rejecting the
  // report.
  const auto field = [&check](const char* key) {
    return check.contains(key) && check[key].is_string() ? check[key].get<std::string>()
                                                         : std::string();
  };
  const std::optional<Outcome> outcome = outcomeNamed(field("result"));
  // A result name outcomeNamed does not know rejects the whole report.
  if (!outcome) return std::nullopt;
  // moduleRefused is true only for the JSON boolean true, not for 1 or "true".
  CheckResult said{
      .name = field("name"),
      .outcome = *outcome,
      .message = field("message"),
      .reproduce = field("reproduce"),
      .sceneFile = field("scene"),
      .drawScene = field("drawScene"),
      .runCannotShow = field("runCannotShow"),
      .moduleRefused = check.contains("moduleRefused") && check["moduleRefused"] == true,
  };
  // A negative, fractional or string frame is ignored.
  if (check.contains("frame") && check["frame"].is_number_unsigned()) {
    said.frame = check["frame"].get<std::uint64_t>();
  }
  if (check.contains("pictures") && check["pictures"].is_array()) {
    for (const nlohmann::json& picture : check["pictures"]) {
      // Entries that are not strings are skipped and the rest kept in order.
      if (picture.is_string()) said.pictures.push_back(picture.get<std::string>());
    }
  }
  return said;
}

}  // namespace quillmark::host
