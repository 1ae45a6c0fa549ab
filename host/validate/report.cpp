#include "report.h"

#include <nlohmann/json.hpp>

namespace quillmark::host {

namespace {

std::size_t passedCount(const std::vector<CheckResult>& results) {
  std::size_t passed = 0;
  for (const CheckResult& result : results) passed += result.outcome == Outcome::Passed ? 1 : 0;
  return passed;
}

}  // namespace

void writeResultLines(std::ostream& out, const CheckResult& result) {
  out << result.name << ": " << outcomeText(result.outcome);
  if (!result.message.empty()) out << ": " << result.message;
  out << "\n";
  if (result.outcome != Outcome::Passed) out << "  reproduce: " << result.reproduce << "\n";
}

void writeCountLine(std::ostream& out, const std::vector<CheckResult>& results) {
  const std::size_t passed = passedCount(results);
  out << passed << " passed, " << results.size() - passed << " failed\n";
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
    if (result.outcome != Outcome::Passed) each["reproduce"] = result.reproduce;
    report["checks"].push_back(each);
  }
  const std::size_t passed = passedCount(results);
  report["passed"] = passed;
  report["failed"] = results.size() - passed;
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

std::optional<CheckResult> checkInReport(std::string_view report) {
  const nlohmann::json parsed = nlohmann::json::parse(report, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("checks") || !parsed["checks"].is_array() ||
      parsed["checks"].size() != 1 || !parsed["checks"][0].is_object()) {
    return std::nullopt;
  }
  const nlohmann::json& check = parsed["checks"][0];
  const auto field = [&check](const char* key) {
    return check.contains(key) && check[key].is_string() ? check[key].get<std::string>()
                                                         : std::string();
  };
  const std::optional<Outcome> outcome = outcomeNamed(field("result"));
  if (!outcome) return std::nullopt;
  return CheckResult{field("name"), *outcome, field("message"), field("reproduce")};
}

}  // namespace quillmark::host
