#pragma once
// The run's checkpoints: the search's state written every so often into the file an interrupt
// would save, in the same layout (the resume file, or a part's part file), each time through a
// temporary file, a flush to the disk and one rename, so that a kill at any instant leaves the
// previous checkpoint or the new one whole.

#include <chrono>
#include <filesystem>

#include "saved/problem.h"
#include "search/search.h"

namespace quenlor {

class Checkpoints {
 public:
  // Notes whether the file is there before the run: a file the run found is the user's.
  explicit Checkpoints(const Problem& problem);

  // Writes `state`; a failure is told on standard error and the search goes on.
  void write(const SearchResult& state);
  // Writes the failure table's facts beside the state, likewise; not after a state that failed.
  void write_failures(const ExactFailureTable& table);
  // Removes the facts this run wrote, unless their file was there before the run: a finished
  // part needs them no more.
  void remove_new_failures();

  // Removes the file the checkpoints wrote, unless it was there before the run: a search that
  // ended, or whose state the user chose not to keep, leaves nothing behind.
  void remove_new();

 private:
  const Problem& problem_;
  std::filesystem::path path_;
  bool existed_before_ = false;
  bool written_ = false;
  bool state_failed_ = false;  // the last checkpoint's state could not be written
  std::filesystem::path facts_path_;
  bool facts_existed_before_ = false;
  bool facts_written_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quenlor
