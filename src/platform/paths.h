// MS-DOS file names on the host: splitting and joining by MS-DOS rules, and
// the file-system questions the run asks about them.
#pragma once

#include <string>
#include <string_view>

namespace mxp {

// A path split as MS-DOS splits it: "E:\SRC\PROG.ASM" gives drive "E:",
// dir "\SRC\", name "PROG" and ext ".ASM". Both '\' and '/' separate.
struct PathParts {
  std::string drive;
  std::string dir;  // keeps its trailing separator
  std::string name;
  std::string ext;  // keeps its dot
};

PathParts split_path(std::string_view path);

// Joins the parts: the directory gets a '\' unless it ends with '\' or '/',
// and the extension a dot unless it has one.
std::string join_path(const PathParts& parts);

// The host name of an MS-DOS path: '\' becomes '/'.
std::string host_path(std::string_view dos_path);

// The host path of an existing file or directory, found with the exact name
// first and then without regard to case, component by component, as MS-DOS
// names are case-blind. Empty when nothing matches.
std::string find_host_file(std::string_view dos_path);

// True when a file or directory of that name can be found.
bool file_exists(std::string_view dos_path);

// True for a drive alone ("B:") and for an existing directory.
bool is_directory(std::string_view dos_path);

// The device name in capitals when name is one (AUX, COM1, COM2, CON, LST,
// PRN, LPT1, LPT2, LPT3, NUL, any case); empty otherwise.
std::string device_name(std::string_view name);

}  // namespace mxp
