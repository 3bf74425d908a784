#pragma once
// Directory operations for staging. The temporary directory is shared by every user of the
// machine, so what is created there is private to the user, and a removal never leaves the
// tree it was given: it never follows a symbolic link (a link is removed, never its target),
// never enters another file system and only enters directories owned by the running user.
// Every call returns 0 or an errno value; none throws.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Creates one directory with permissions 0700, whatever the umask. An existing entry of that
// name is a failure (EEXIST).
int createPrivateDirectory(const std::wstring& path);

// `path` made absolute: a relative path is taken from the current working directory, whose name
// is put in front of it as it is. nullopt, with the last error set, when the current working
// directory cannot be named.
std::optional<std::wstring> absolutePath(const std::wstring& path);

// true when `path` names a directory (not a link to one) that belongs to the running user.
bool isOwnDirectory(const std::wstring& path);

struct DirectoryEntry {
  std::wstring name;
  bool isDirectory = false;  // a real directory; a link to one is not
};

// The entries of a directory, "." and ".." left out, in the order the system lists them.
int listDirectory(const std::wstring& path, std::vector<DirectoryEntry>& entries);

// Removes the directory `path` with everything below it, entry by entry, in listing order, and
// stops at the first entry that cannot be removed, returning its error. Entries whose names
// begin with "." are left alone (so their directory stays). A directory whose listing cannot be
// opened (missing, a link, not a directory) is left alone and counts as done (0); one that lies
// on another file system (EXDEV), belongs to another user (EPERM) or is marked in use by a live
// process (EBUSY, platform/DirectoryInUse.h) is left alone and stops the removal. Read-only files
// and directories of the user are removed like any other.
int removeTree(const std::wstring& path);

}  // namespace platform
