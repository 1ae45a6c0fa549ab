#include "host/new/new_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>

#include "host/new/project_names.h"
#include "host/new/project_template.h"
#include "host/output/output_error.h"
#include "host/output/output_files.h"
#include "host/output/pending_files.h"
#include "host/output/shown_name.h"
#include "host/output/standard_output.h"
#include "host/platform/ending_signals.h"

namespace quillmark::host {

namespace {

namespace fs = std::filesystem;

// Where the template puts the project's name.
constexpr std::string_view kNameMark = "TemplatePlugin";

std::string withName(std::string_view text, const std::string& name) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(kNameMark); at != std::string_view::npos;
       at = text.find(kNameMark, from)) {
    out.append(text.substr(from, at - from)).append(name);
    from = at + kNameMark.size();
  }
  out.append(text.substr(from));
  return out;
}

// Writes every file of the template into `folder`, which exists and is
// empty. Throws OutputError naming the file that could not be written.
void writeProject(const fs::path& folder, const std::string& name) {
  for (const TemplateFile& file : projectTemplate()) {
    const fs::path path = folder / fs::path(withName(file.path, name));
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const std::string bytes = withName(file.bytes, name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (error || !out) throw OutputError(shownName(path.string()) + ": cannot write");
    // Scripts are written to be run.
    if (path.extension() == ".sh")
      fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add, error);
  }
}

// A folder made beside `target` to write the project into before it is
// put in place, removed again unless released.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& target) {
    const fs::path parent = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = fs::path(temporaryPath(parent.string(), attempt));
      std::error_code error;
      if (fs::create_directory(path_, error)) return;
      if (error && error != std::errc::file_exists)
        throw OutputError(shownName(parent.empty() ? "." : parent.string()) +
                          ": cannot write: " + error.message());
    }
    throw OutputError(shownName(target.string()) + ": cannot make a folder beside it");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const noexcept { return path_; }
  void release() noexcept { path_.clear(); }

 private:
  fs::path path_;
};

}  // namespace

int newProject(const std::string& name, const std::string& folder) {
  const fs::path target = fs::absolute(fs::path(folder));
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status))
      throw OutputRefused(shownName(folder) + ": cannot write: it is not a folder");
    if (!fs::is_empty(target, error))
      throw OutputRefused(shownName(folder) + ": cannot write: the folder is not empty");
  }
  checkOutputFolder(target.parent_path().string());
  fs::create_directories(target.parent_path(), error);
  if (error) throw OutputRefused(shownName(folder) + ": cannot write: " + error.message());

  std::ostream& out = takeStandardOutput();
  {
    // The project appears whole or not at all: an interrupt while it is
    // written and put in place takes its course once that is done.
    const platform::EndingsHeld held;
    ScratchFolder scratch(target);
    writeProject(scratch.path(), name);
    // An empty folder of that name gives way to the project; a folder made
    // meanwhile by someone else is left alone.
    if (fs::exists(target, error)) fs::remove(target, error);
    fs::rename(scratch.path(), target, error);
    if (error) throw OutputError(shownName(folder) + ": cannot write: " + error.message());
    scratch.release();
  }

  out << "wrote the plugin project " << name << " to " << shownName(folder)
      << "; build, test and validate it with:\n"
      << "  cd " << shownName(folder) << " && cmake --workflow --preset linux\n"
      << "(its README.md names the kits it needs and the Windows preset)\n";
  finishStandardOutput();
  return 0;
}

Command addNewCommand(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "new",
      "Writes a plugin project that builds, tests and validates as it is: CMakeLists.txt, "
      "presets for Linux and Windows, the plugin's source, a unit test, a CI script.");
  struct Given {
    std::string name;
    std::string folder;
  };
  const auto given = std::make_shared<Given>();
  // DIR may be any path, "/work/MyPlugin" under Wine too: no "/option" here.
  command->allow_windows_style_options(false);
  command
      ->add_option("NAME", given->name,
                   "The plugin's class and project name: " + std::string(kAllowedNames))
      ->required();
  command
      ->add_option("DIR", given->folder,
                   "The folder to write, which must not exist or be empty; by default NAME")
      ->check(notAnOption());
  return {command, [given] {
            if (const std::string problem = nameProblem(given->name); !problem.empty())
              throw UsageError("NAME " + shownName(given->name, Quotes::Always) + " " + problem +
                                   "; " + std::string(kAllowedNames),
                               "new");
            return newProject(given->name, given->folder.empty() ? given->name : given->folder);
          }};
}

}  // namespace quillmark::host
