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

#include "host/validate/check_result.h"

namespace quillmark::host {

// "name: outcome[: message]"; under a check that failed (crashed, timed
// out) "  reproduce: COMMAND", and where its failing scene was written
// "  draw the scene: COMMAND" and "  written: FILE, PICTURE, ...".
void writeResultLines(std::ostream& out, const CheckResult& result);

// "N passed, N failed", and ", N skipped" when any check was skipped.
void writeCountLine(std::ostream& out, const std::vector<CheckResult>& results);

// {"plugin": …, "seed": …, "checks": [{"name", "result", "message"[, "reproduce"]
//  [, "scene", "pictures"[, "frame"]][, "drawScene"]}], "passed": N, "failed": N,
//  "skipped": N}, on one line per field.
void writeJsonReport(std::ostream& out, const std::string& plugin, std::uint64_t seed,
                     const std::vector<CheckResult>& results);

// The check a report of exactly one check holds; nullopt when the text is
// no such report (a child that ended before it finished, say).
std::optional<CheckResult> checkInReport(std::string_view report);

}  // namespace quillmark::host
