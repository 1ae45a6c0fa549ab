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
// "  draw the scene: COMMAND" (or, where `run` could not show the failure,
// "  run cannot show it: WHY; the reproduce line replays it") and
// "  written: FILE, PICTURE, ...".
void writeResultLines(std::ostream& out, const CheckResult& result);

// "N passed, N failed", and ", N skipped" when any check was skipped.
void writeCountLine(std::ostream& out, const std::vector<CheckResult>& results);

// {"plugin": …, "seed": …, "checks": [{"name", "result", "message"[, "reproduce"]
//  [, "scene", "pictures"[, "frame"]][, "drawScene"][, "runCannotShow"]}], "passed": N, "failed":
//  N, "skipped": N}, on one line per field.
void writeJsonReport(std::ostream& out, const std::string& plugin, std::uint64_t seed,
                     const std::vector<CheckResult>& results);

// A check's child proves its report is its own by putting a token before it:
// one made afresh for each child, which reaches the child before the module
// is loaded and nowhere the module would read by chance (not the
// environment, not the command line), so that a report something else wrote
// into the child's output (a module's forgery, say) is not believed.
std::string newReportToken();
// The line the child writes before its report.
std::string tokenLine(std::string_view token);
// The report after the token's line; nullopt when `text` does not start
// with it.
std::optional<std::string_view> reportAfterToken(std::string_view text, std::string_view token);

// The check a report of exactly one check holds; nullopt when the text is
// no such report (a child that ended before it finished, say).
std::optional<CheckResult> checkInReport(std::string_view report);

}  // namespace quillmark::host
