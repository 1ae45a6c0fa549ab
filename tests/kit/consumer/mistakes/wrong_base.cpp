// A class that does not derive from the plugin base class.
#include "pluginsdk/plugin_entry.h"

class NotAPlugin {
 public:
  virtual void onLoad() {}
};

PLUGINSDK_DEFINE_PLUGIN(NotAPlugin, "Not a plugin", "1.0.0.0", 0x10);
