// What a plugin left behind of the wrappers it obtained: a baseline taken
// when the audit starts, and what has changed since.
#pragma once

#include <cstddef>

#include "pluginsdk/host/world.h"

namespace pluginsdk::host {

class WrapperAudit {
 public:
  explicit WrapperAudit(const World& audited = world()) noexcept
      : world_(audited),
        liveAtStart_(audited.liveWrappers()),
        outOfOrderAtStart_(audited.outOfOrderReleases()) {}

  // Wrappers alive now beyond those alive at the start.
  std::size_t leaked() const noexcept {
    const std::size_t live = world_.liveWrappers();
    return live > liveAtStart_ ? live - liveAtStart_ : 0;
  }
  // Releases since the start that broke the reverse order of acquisition.
  std::size_t outOfOrder() const noexcept {
    return world_.outOfOrderReleases() - outOfOrderAtStart_;
  }
  bool clean() const noexcept { return leaked() == 0 && outOfOrder() == 0; }

 private:
  const World& world_;
  std::size_t liveAtStart_;
  std::size_t outOfOrderAtStart_;
};

}  // namespace pluginsdk::host
