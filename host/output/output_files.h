// The files a command writes, resolved before anything runs and put in
// place together once every one is complete.
//
// Each output named on the command line is resolved when added: `-` and the
// names of descriptors (/dev/stdout, /dev/fd/N, ...) write to that
// descriptor, through whatever redirection the caller set; an existing file
// that is not a regular file (/dev/null, a FIFO) is written as it is; any
// other name is a file written unnamed (or under a short temporary name) in
// its folder and put in place by commit(), over the file there, whose
// permissions it keeps. An output that cannot be written there, or that is
// the same file as an input or as another output, is refused at once.
// Until commit(), no file of the user's has changed; if commit() is never
// reached, none does.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/output/output_error.h"

namespace quillmark::host {

// Throws OutputRefused when `folder`, which is made when missing and then
// written in, cannot be: it, or the nearest part of its path that exists,
// is not a folder.
void checkOutputFolder(const std::string& folder);

class OutputFiles {
 public:
  OutputFiles();
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Resolves the output that `option` (e.g. "--trace") names as `path`, and
  // returns the stream to write it with. Throws OutputRefused, naming the
  // path and why, when it cannot be an output.
  std::ostream& add(const std::string& option, const std::string& path);
  // Throws OutputRefused when an output added is the file that `option`
  // reads as `path` ("-": standard input).
  void refuseInput(const std::string& option, const std::string& path);

  // Puts every output in place, or, when any cannot be completed, none.
  // Throws OutputError naming the output's path and the system's reason.
  void commit();

 private:
  struct Output;
  struct Input;
  // Throws OutputRefused when `output` writes over an input or another
  // output.
  void refuseOverlap(const Output& output, const Input& input) const;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<Input> inputs_;
};

}  // namespace quillmark::host
