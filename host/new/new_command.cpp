#include "host/new/new_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>
#include <vector>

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

// `text` with every `mark` replaced by `value`.
std::string replaced(std::string_view text, std::string_view mark, std::string_view value) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, from)) {
    out.append(text.substr(from, at - from)).append(value);
    from = at + mark.size();
  }
  out.append(text.substr(from));
  return out;
}

// A template file's text for the project `name`.
std::string withName(std::string_view text, const std::string& name) {
  return replaced(replaced(text, kNameMark, name), kKitDocsMark, QUILLMARK_KIT_DOC_DIR);
}

// Where a failure is told: the folder as the user named it, and why.
[[noreturn]] void refuse(const std::string& folder, const std::string& why) {
  throw OutputRefused(shownName(folder) + ": cannot write: " + why);
}
[[noreturn]] void fail(const std::string& folder, const std::string& why) {
  throw OutputError(shownName(folder) + ": cannot write: " + why);
}

// Whether a failure to make or write something is the user's to mend (the
// place may not be written, or is no folder): refused, status 2, rather than
// failed.
bool isRefusal(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system || error == std::errc::not_a_directory ||
         error == std::errc::file_exists;
}

[[noreturn]] void failWith(const std::string& folder, const std::error_code& error) {
  if (isRefusal(error)) refuse(folder, error.message());
  fail(folder, error.message());
}

// Writes every file of the template into `folder`, which exists and is
// empty. Throws OutputError naming the folder as `shown` and the file.
void writeProject(const fs::path& folder, const std::string& name, const std::string& shown) {
  for (const TemplateFile& file : projectTemplate()) {
    const std::string relative = withName(file.path, name);
    const fs::path path = folder / fs::path(relative);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) failWith(shown, error);
    const std::string bytes = withName(file.bytes, name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) fail(shown, relative + " could not be written");
    // Scripts are written to be run, by anyone who may read them (755),
    // whatever the umask: a CI checks out what the author commits.
    if (path.extension() == ".sh") {
      fs::permissions(path,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec,
                      fs::perm_options::replace, error);
      if (error) failWith(shown, error);
    }
  }
}

// What `new` made on its way, removed again unless kept: the folders it
// made for the project's folder and above it, and a folder it wrote the
// project into (or what it moved out of that), so that a failure leaves
// the file system as it found it.
class Made {
 public:
  ~Made() {
    if (kept_) return;
    std::error_code ignored;
    for (auto at = paths_.rbegin(); at != paths_.rend(); ++at) fs::remove_all(*at, ignored);
  }
  Made() = default;
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;

  void add(const fs::path& path) { paths_.push_back(path); }
  void keep() noexcept { kept_ = true; }

 private:
  std::vector<fs::path> paths_;
  bool kept_ = false;
};

// Makes `folder`'s missing folders, the topmost first, each noted in `made`.
void makeFolders(const fs::path& folder, const std::string& shown, Made& made) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path part = folder; !fs::exists(part, error); part = part.parent_path()) {
    missing.push_back(part);
    if (part == part.parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (!fs::create_directory(*at, error) && error) failWith(shown, error);
    made.add(*at);
  }
}

// A folder made in `parent` to write the project into, noted in `made`.
fs::path scratchFolder(const fs::path& parent, const std::string& shown, Made& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path(temporaryPath(parent.string(), attempt));
    std::error_code error;
    if (fs::create_directory(path, error)) {
      made.add(path);
      return path;
    }
    if (error && error != std::errc::file_exists) failWith(shown, error);
  }
  fail(shown, "cannot make a folder to write the project in");
}

}  // namespace

int newProject(const std::string& name, const std::string& folder) {
  // The folder as the user named it, and as the system reaches it: through
  // symbolic links, with "." and ".." taken as they come ("missing/../P" is
  // ./P, and makes no missing/).
  const fs::path given(folder);
  std::error_code error;
  const fs::file_status link = fs::symlink_status(given, error);
  const fs::file_status status = fs::status(given, error);
  if (fs::is_symlink(link) && !fs::exists(status)) {
    const fs::path to = fs::read_symlink(given, error);
    refuse(folder, "it is a symbolic link to " + shownName(to.string()) + ", which does not exist");
  }
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) refuse(folder, "it is not a folder");
    if (!fs::is_empty(given, error)) refuse(folder, "the folder is not empty");
  }
  checkOutputFolder(given.parent_path().string());
  fs::path target = fs::weakly_canonical(fs::absolute(given), error);
  if (error) failWith(folder, error);
  if (!target.has_filename()) target = target.parent_path();  // "Foo/"

  std::ostream& out = takeStandardOutput();
  {
    // The project appears whole or not at all: an interrupt while it is
    // written and put in place takes its course once that is done.
    const platform::EndingsHeld held;
    Made made;
    if (fs::exists(status)) {
      // An empty folder stays the folder it is, its mode, owner, group and
      // set-group-ID bit and any link to it kept: the project is written in
      // a folder within it, and its files moved out into it.
      const fs::path scratch = scratchFolder(target, folder, made);
      writeProject(scratch, name, folder);
      for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        const fs::path into = target / entry.path().filename();
        fs::rename(entry.path(), into, error);
        if (error) failWith(folder, error);
        made.add(into);
      }
      fs::remove(scratch, error);
    } else {
      // A missing one is made whole beside where it goes, and renamed there.
      makeFolders(target.parent_path(), folder, made);
      const fs::path scratch = scratchFolder(target.parent_path(), folder, made);
      writeProject(scratch, name, folder);
      fs::rename(scratch, target, error);
      if (error) failWith(folder, error);
      made.add(target);
    }
    made.keep();
  }

  out << "wrote the plugin project " << name << " to " << shownName(folder)
      << "; build, test and validate it with:\n"
      << "  cd " << shownName(folder) << " && cmake --workflow --preset " QUILLMARK_NEW_PRESET "\n"
      << "(its README.md names the kits it needs and the other platform's preset)\n";
  finishStandardOutput();
  return 0;
}

Command addNewCommand(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "new",
      "Writes a plugin project that builds, tests and validates as it is: CMakeLists.txt, "
      "presets for Linux and Windows, the plugin's source, a unit test, a CI script and a GitHub "
      "Actions workflow that runs it, a README naming where the authors' guide is.");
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
