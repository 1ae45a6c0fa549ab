// Standard output kept for the program's own output. A module may print
// whatever it likes; mixed into a trace or a report, that would break the
// trace's JSON Lines, leave a person to pick the lines apart, and stop a
// Windows validator from reading its child's JSON report at all.
#pragma once

#include <ostream>

#include "host/output/output_error.h"

namespace quillmark::host {

// From now on, whatever else this process (or a child it starts) writes to
// standard output goes to standard error; the stream returned writes to the
// standard output there was. The first call takes it; later calls return the
// same stream.
std::ostream& takeStandardOutput();

// The descriptor standard output's stream writes to: 1 until it is taken,
// then the copy of it the taken stream keeps.
int standardOutputDescriptor();

// Flushes standard output (the stream takeStandardOutput returned, if it was
// taken); throws OutputError naming it and the system's reason when anything
// written to it was lost (a full disk, a closed stream).
void finishStandardOutput();

}  // namespace quillmark::host
