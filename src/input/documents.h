// Source files held in memory by a host program (the language server's open
// documents): looked for before the disk, by the name the run opens.
#pragma once

#include <string>
#include <string_view>

namespace mxp {

class DocumentSet {
 public:
  virtual ~DocumentSet() = default;
  // The text of the file that `name` (as mxp opens it: an MS-DOS name,
  // case-blind) designates, with the host path it stands for in `host`;
  // nullptr to look on disk.
  virtual const std::string* find(std::string_view name, std::string& host) const = 0;
};

}  // namespace mxp
