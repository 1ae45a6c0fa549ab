// Hostile on purpose: makes the global C++ locale group digits by thousands
// ("1,000") in onLoad, as a module for a user's language might; nothing the
// host writes may change with it.
#include <locale>
#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {
class Grouping final : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

class SetsGroupingLocale final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { std::locale::global(std::locale(std::locale::classic(), new Grouping)); }
};
}  // namespace

PLUGINSDK_DEFINE_PLUGIN(SetsGroupingLocale, "SetsGroupingLocale", "0.0.0.1", 0x10);
