// Standard output kept for the validator's report alone. A module under test
// may print whatever it likes; were that mixed into the report, a person
// would have to pick the lines apart, and a Windows validator reading its
// child's JSON report could not read it at all.
#pragma once

#include <ostream>

namespace quillmark::host {

// From now on, whatever else this process (or a child it starts) writes to
// standard output goes to standard error; the stream returned writes to the
// standard output there was. Call it once, before any check runs.
std::ostream& takeStandardOutputForReport();

}  // namespace quillmark::host
