// A plugin compiled as C++17 with every header of the kit.
#include "every_header.h"

static_assert(__cplusplus == 201703L, "compiled as C++17, as the project asks");

class Cxx17Plugin final : public BakkesMod::Plugin::BakkesModPlugin {};

PLUGINSDK_DEFINE_PLUGIN(Cxx17Plugin, "C++17 plugin", "1.0.0.0", 0x10);
