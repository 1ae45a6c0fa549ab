// How an SDK call names the wrapper it returns (see TrackedWrapper's origin).
#pragma once

#include "pluginsdk/tracked_wrapper.h"

// In the SDK function itself, after its call is entered (a call that fails
// makes nothing) and just before it makes the wrapper it returns: a macro, as
// the return address must be the function's own.
#define PLUGINSDK_NEXT_WRAPPER(type, operation)                                               \
  ::pluginsdk::detail::nextWrapperFrom(#type, static_cast<int>(::pluginsdk::host::operation), \
                                       __builtin_return_address(0))
