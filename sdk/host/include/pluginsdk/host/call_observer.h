// What a host is told of each SDK call the plugin makes.
#pragma once

#include "pluginsdk/host/operations.h"

namespace pluginsdk::host {

// Told of every SDK call before it answers; may change the scene, which is
// how a host makes a car list change length between two calls.
class CallObserver {
 public:
  virtual void onCall(Operation operation) = 0;

 protected:
  ~CallObserver() = default;
};

}  // namespace pluginsdk::host
