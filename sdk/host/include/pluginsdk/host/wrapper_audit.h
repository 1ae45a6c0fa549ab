// What a plugin left behind of the wrappers it obtained, and the calls it
// misused (misuse.h): a baseline taken when the audit starts, and what has
// changed since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pluginsdk/host/world.h"

namespace pluginsdk::host {

class WrapperAudit {
 public:
  explicit WrapperAudit(const World& audited = world()) noexcept
      : world_(audited),
        liveAtStart_(audited.liveWrappers()),
        outOfOrderAtStart_(audited.outOfOrderReleases()),
        madeAtStart_(audited.wrappersMade()),
        misusesAtStart_(audited.misuses()) {}

  // Wrappers alive now beyond those alive at the start.
  std::size_t leaked() const noexcept {
    const std::size_t live = world_.liveWrappers();
    return live > liveAtStart_ ? live - liveAtStart_ : 0;
  }
  // Releases since the start that broke the reverse order of acquisition.
  std::size_t outOfOrder() const noexcept {
    return world_.outOfOrderReleases() - outOfOrderAtStart_;
  }
  // SDK calls misused since the start, from any thread.
  std::uint64_t misused() const noexcept { return world_.misuses() - misusesAtStart_; }
  bool clean() const noexcept { return leaked() == 0 && outOfOrder() == 0 && misused() == 0; }

  // Where the wrappers made since the start and alive now came from, oldest
  // first.
  std::vector<WrapperOrigin> leakedWrappers() const {
    return world_.liveWrappersMadeAfter(madeAtStart_);
  }
  // The latest release since the start that broke the order; empty when none did.
  std::optional<OutOfOrderRelease> lastOutOfOrder() const noexcept {
    if (outOfOrder() == 0) return std::nullopt;
    return world_.lastOutOfOrderRelease();
  }
  // The first call misused since the start, as far as the world kept it
  // (World::misuseAfter); empty when none was.
  std::optional<Misuse> misuse() const noexcept { return world_.misuseAfter(misusesAtStart_); }

 private:
  const World& world_;
  std::size_t liveAtStart_;
  std::size_t outOfOrderAtStart_;
  std::uint64_t madeAtStart_;
  std::uint64_t misusesAtStart_;
};

}  // namespace pluginsdk::host
