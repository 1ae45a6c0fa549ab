// How `validate` reports: a line per check with the reproduce line under a
// failure and a closing count, or one JSON object, which is also how a
// check's child process hands its result back.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check_result.h"

namespace quillmark::host {

// "name: outcome[: message]", and under a check that did not pass
// "  reproduce: COMMAND".
void writeResultLines(std::ostream& out, const CheckResult& result);

// "N passed, N failed".
void writeCountLine(std::ostream& out, const std::vector<CheckResult>& results);

// {"plugin": …, "seed": …, "checks": [{"name", "result", "message"[, "reproduce"]}],
//  "passed": N, "failed": N}, on one line per field.
void writeJsonReport(std::ostream& out, const std::string& plugin, std::uint64_t seed,
                     const std::vector<CheckResult>& results);

// The check a report of exactly one check holds; nullopt when the text is
// no such report (a child that ended before it finished, say).
std::optional<CheckResult> checkInReport(std::string_view report);

}  // namespace quillmark::host
