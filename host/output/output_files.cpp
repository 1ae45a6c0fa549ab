#include "host/output/output_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <locale>
#include <optional>
#include <system_error>

#include "host/output/descriptor_buffer.h"
#include "host/output/ending_cleanup.h"
#include "host/output/pending_files.h"
#include "host/output/shown_name.h"
#include "host/output/standard_output.h"
#include "host/platform/descriptors.h"
#include "host/platform/files.h"

namespace quillmark::host {

namespace {

namespace fs = std::filesystem;

// A file a trace can be many megabytes of: written in large pieces.
constexpr std::size_t kFileBuffer = 64 * 1024;
// Names tried for a temporary file before giving up.
constexpr int kMostAttempts = 100;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw OutputRefused(shownName(path) + ": cannot write: " + why);
}

[[noreturn]] void lost(const std::string& path, int reason) {
  throw OutputError(shownName(path) + ": cannot write: " + std::strerror(reason));
}

// Where an output's bytes end up, told apart whatever path names it: an
// existing file by its identity alone, a file still to be made by its
// folder's identity and its name there.
struct Place {
  platform::FileIdentity identity;
  std::string name;
  bool operator==(const Place&) const = default;
};

// The place of the regular file open as `descriptor`; nothing for a
// terminal, a pipe or a device, which any number may share.
std::optional<Place> placeOfDescriptor(int descriptor) {
  if (!platform::regularFileSize(descriptor)) return std::nullopt;
  const auto identity = platform::descriptorIdentity(descriptor);
  if (!identity) return std::nullopt;
  return Place{*identity, {}};
}

// An unnamed file vanishes however the process ends; a named one is removed
// by the handlers of the signals that end it, installed the first time one
// is about to get its name. Until then the host handles none of them: every
// call into a module is followed by a look at the handlers the host set
// (host/process_state/process_state.h), and the fewer there are, the less a frame
// costs.
void removeNamedTemporariesOnEnding() { beforeEndingSignal(&removePendingFiles); }

}  // namespace

void checkOutputFolder(const std::string& folder) {
  std::error_code error;
  for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
    const fs::file_status status = fs::status(part, error);
    if (!fs::exists(status)) {
      if (part == part.parent_path()) break;
      continue;
    }
    if (fs::is_directory(status)) return;
    refuse(folder, part == fs::path(folder) ? std::string("it is not a folder")
                                            : shownName(part.string()) + " is not a folder");
  }
}

struct OutputFiles::Output {
  enum class Kind {
    Descriptor,  // a descriptor the caller opened, written as it goes
    Direct,      // an existing file that is not a regular file, written as it goes
    Replaced,    // a regular file, put in place by commit()
  };
  std::string option;
  std::string path;  // as the user gave it
  Kind kind = Kind::Replaced;
  std::optional<int> descriptorNamed;  // which descriptor it writes (standard output: 1)
  std::optional<Place> place;
  int fd = -1;  // owned; -1 for standard output, whose stream is shared
  bool replacesFile = false;
  std::string target;     // the name it is put at
  std::string folder;     // the target's folder
  std::string temporary;  // its name in the folder until commit(), if it has one
  int slot = -1;          // where a crash handler finds the temporary name
  std::unique_ptr<DescriptorBuffer> buffer;
  std::unique_ptr<std::ostream> stream;
  std::ostream* out = nullptr;

  ~Output() {
    stream.reset();
    if (fd >= 0) platform::closeDescriptor(fd);
    if (!temporary.empty()) {
      platform::removeFile(temporary.c_str());
      forgetPendingFile(slot);
    }
  }

  void writeThrough(int descriptor, std::size_t bufferSize) {
    fd = descriptor;
    buffer = std::make_unique<DescriptorBuffer>(fd, bufferSize);
    stream = std::make_unique<std::ostream>(buffer.get());
    stream->imbue(std::locale::classic());  // whatever global locale a module sets
    out = stream.get();
  }
};

struct OutputFiles::Input {
  std::string option;
  std::string path;
  std::optional<platform::FileIdentity> identity;
};

OutputFiles::OutputFiles() = default;
OutputFiles::~OutputFiles() = default;

std::ostream& OutputFiles::add(const std::string& option, const std::string& path) {
  auto output = std::make_unique<Output>();
  output->option = option;
  output->path = path;
  const std::optional<int> named = path == "-" ? 1 : platform::namedDescriptor(path);
  std::error_code error;
  const fs::path given(path);
  const fs::file_status status = named ? fs::file_status() : fs::status(given, error);

  if (named) {
    output->kind = Output::Kind::Descriptor;
    output->descriptorNamed = *named;
    if (*named == 1) {
      // The program's own standard output, wherever the caller sent it.
      output->out = &takeStandardOutput();
      output->place = placeOfDescriptor(standardOutputDescriptor());
    } else {
      if (!platform::descriptorIdentity(*named))
        refuse(path, "descriptor " + std::to_string(*named) + " is not open");
      const int own = platform::duplicateDescriptor(*named);
      if (own < 0) refuse(path, std::strerror(errno));
      output->writeThrough(own, kFileBuffer);
      output->place = placeOfDescriptor(own);
    }
  } else if (fs::is_directory(status)) {
    refuse(path, "it is a directory");
  } else if (platform::namesDevice(path)) {
    // A device or a FIFO: nothing to replace, and a rename would remove it.
    output->kind = Output::Kind::Direct;
    const int fd = platform::openForWriting(path);
    if (fd < 0) refuse(path, std::strerror(errno));
    output->writeThrough(fd, kFileBuffer);
  } else if (status.type() == fs::file_type::none) {
    refuse(path, error.message());
  } else {
    output->kind = Output::Kind::Replaced;
    if (fs::exists(status)) {
      // Through any symbolic link to the file it names, which stays a link.
      output->replacesFile = true;
      const fs::path real = fs::canonical(given, error);
      output->target = error ? path : real.string();
      output->folder = fs::path(output->target).parent_path().string();
      if (const auto identity = platform::fileIdentity(path)) output->place = Place{*identity, {}};
    } else {
      if (fs::is_symlink(fs::symlink_status(given, error)))
        refuse(path, "it is a symbolic link to nothing");
      const std::string name = given.filename().string();
      if (name.empty() || name == "." || name == "..") refuse(path, "it names a folder");
      const std::string folderGiven =
          given.parent_path().empty() ? "." : given.parent_path().string();
      const fs::file_status folder = fs::status(folderGiven, error);
      if (!fs::exists(folder)) refuse(path, "no folder " + shownName(folderGiven));
      if (!fs::is_directory(folder)) refuse(path, shownName(folderGiven) + " is not a folder");
      // Absolute now: where the output goes cannot depend on the working
      // directory when it is committed.
      const fs::path absolute = fs::absolute(given, error);
      output->target = error ? path : absolute.string();
      output->folder = error ? folderGiven : absolute.parent_path().string();
      if (const auto identity = platform::fileIdentity(output->folder))
        output->place = Place{*identity, name};
    }
    // Made now, so that a folder it cannot be written in is found before
    // the run rather than after it; no name shows it until commit().
    int fd = platform::createUnnamedFile(output->folder);
    if (fd < 0 && errno == ENOTSUP) removeNamedTemporariesOnEnding();
    for (int attempt = 0; fd < 0 && errno == ENOTSUP && attempt < kMostAttempts; ++attempt) {
      const std::string temporary = temporaryPath(output->folder, attempt);
      fd = platform::createTemporaryFile(temporary);
      if (fd >= 0) {
        output->temporary = temporary;
        output->slot = notePendingFile(temporary);
      } else if (errno == EEXIST) {
        errno = ENOTSUP;  // taken: try the next name
      }
    }
    if (fd < 0) refuse(path, std::strerror(errno == ENOTSUP ? EEXIST : errno));
    output->writeThrough(fd, kFileBuffer);
  }

  for (const Input& input : inputs_) refuseOverlap(*output, input);
  for (const auto& earlier : outputs_) {
    const bool sameDescriptor = output->descriptorNamed && earlier->descriptorNamed &&
                                *output->descriptorNamed == *earlier->descriptorNamed;
    const bool samePlace = output->place && earlier->place && *output->place == *earlier->place;
    if (sameDescriptor || samePlace) {
      throw OutputRefused(shownName(path) + ": " + option + " would write over " + earlier->option +
                          " " + shownName(earlier->path, Quotes::Always));
    }
  }
  outputs_.push_back(std::move(output));
  return *outputs_.back()->out;
}

void OutputFiles::refuseInput(const std::string& option, const std::string& path) {
  Input input{option, path, std::nullopt};
  if (path == "-") {
    if (const auto place = placeOfDescriptor(0)) input.identity = place->identity;
  } else {
    input.identity = platform::fileIdentity(path);
  }
  for (const auto& output : outputs_) refuseOverlap(*output, input);
  inputs_.push_back(std::move(input));
}

void OutputFiles::refuseOverlap(const Output& output, const Input& input) const {
  if (!input.identity || !output.place || !output.place->name.empty() ||
      output.place->identity != *input.identity) {
    return;
  }
  throw OutputRefused(shownName(output.path) + ": " + output.option + " would write over " +
                      input.option + " " + shownName(input.path, Quotes::Always));
}

void OutputFiles::commit() {
  // Whatever can fail, first: until every output is whole and named in its
  // folder, no file of the user's has changed.
  for (const auto& output : outputs_) {
    // Standard output among the outputs is part of the whole: what was
    // written to it must have arrived before any file is put in place.
    if (output->descriptorNamed == 1) finishStandardOutput();
    output->out->flush();
    if (output->buffer && output->buffer->failure()) lost(output->path, *output->buffer->failure());
    if (output->kind != Output::Kind::Replaced) continue;
    if (output->replacesFile) platform::copyPermissions(output->fd, output->target);
    if (!platform::flushToDisk(output->fd)) lost(output->path, errno);
    if (output->temporary.empty()) removeNamedTemporariesOnEnding();
    for (int attempt = 0; output->temporary.empty(); ++attempt) {
      const std::string temporary = temporaryPath(output->folder, attempt);
      if (platform::nameUnnamedFile(output->fd, temporary)) {
        output->temporary = temporary;
        output->slot = notePendingFile(temporary);
      } else if (errno != EEXIST || attempt + 1 >= kMostAttempts) {
        lost(output->path, errno);
      }
    }
    if (!platform::keepTemporaryFile(output->fd)) lost(output->path, errno);
    // Closed before it is renamed: Windows renames no file held open.
    output->stream.reset();
    platform::closeDescriptor(output->fd);
    output->fd = -1;
  }
  for (const auto& output : outputs_) {
    if (output->kind != Output::Kind::Replaced) continue;
    std::error_code error;
    fs::rename(output->temporary, output->target, error);
    if (error) throw OutputError(shownName(output->path) + ": cannot write: " + error.message());
    forgetPendingFile(output->slot);
    output->temporary.clear();
  }
}

}  // namespace quillmark::host
