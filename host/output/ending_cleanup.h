// What must happen before the program ends by a signal or a console event
// (an interrupt, termination, a hang-up, any other signal that ends a
// process; platform::onEndingSignal lists them): half-written outputs
// removed, a check's child processes stopped. One handler for every such
// cleanup.
#pragma once

namespace quillmark::host {

// From now on, an ending signal first runs `cleanup` (with those registered
// before it, in order), then takes its usual course. Each cleanup must be
// safe to call from a signal handler. A signal the user's shell had us
// ignore stays ignored.
void beforeEndingSignal(void (*cleanup)() noexcept);

}  // namespace quillmark::host
