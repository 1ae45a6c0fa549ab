/*
 * Runs the info command. addInfoCommand registers the subcommand with a PluginChoice, and its
 * action loads the module named, reads its descriptor and prints it as one ordered JSON object on
 * standard output.
 */
#include "host/info/info_command.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "host/module/module_loader.h"
#include "host/output/json_output.h"
#include "host/output/standard_output.h"
#include "pluginsdk/host/descriptor_texts.h"

namespace quillmark::host {

int info(const std::string& plugin) {
  std::ostream& out = takeStandardOutput();
  const LoadedModule module(plugin, LoadedModule::BuildCheck::Skip);
  const PluginDescriptor& d = module.descriptor();
  // In the record's order; the texts are the module's bytes, which need not
  // be UTF-8, written as every --json output writes bytes.
  nlohmann::ordered_json descriptor;
  descriptor["apiBuild"] = d.apiBuild;
  for (const pluginsdk::host::DescriptorText& each : pluginsdk::host::kDescriptorTexts) {
    // each.field is a member pointer to one of the descriptor's const char* texts; a null text
    // becomes JSON null, not an empty string.
    const char* text = d.*each.field;
    descriptor[std::string(each.name)] =
        text == nullptr ? nlohmann::ordered_json() : nlohmann::ordered_json(std::string(text));
  }
  descriptor["typeFlags"] = d.typeFlags;
  out << jsonText(descriptor) << "\n";
  finishStandardOutput();
  return 0;
}

Command addInfoCommand(CLI::App& program) {
  CLI::App* command =
      program.add_subcommand("info", "Prints the module's descriptor as one JSON object.");
  // Shared so that the PluginChoice CLI11 writes into while parsing outlives this function and is
  // the same one the action reads.
  const auto plugin = std::make_shared<PluginChoice>();
  plugin->addTo(*command);
  return {command, [plugin] { return info(plugin->path()); }};
}

}  // namespace quillmark::host
