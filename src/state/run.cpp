#include "state/run.h"

#include <algorithm>

namespace mxp {

// Files left open by an END inside an include file are closed here.
Run::~Run() {
  for (SourceFile* f : in.open_files) close_source(f);
}

void Run::release_file(SourceFile* f) {
  if (!f) return;
  std::vector<SourceFile*>& open = in.open_files;
  open.erase(std::remove(open.begin(), open.end(), f), open.end());
  close_source(f);
}

}  // namespace mxp
