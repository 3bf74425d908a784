#pragma once
// Loading a shared library at run time, looking up its exports and unloading it.
// A library is only ever loaded by its full path: a bare or relative name would let the system's
// search order pick some other file of that name.
#include <string>

namespace platform {

using LibraryHandle = void*;

// What the file name of a library ends in (".so").
extern const wchar_t kLibrarySuffix[];

// Loads the library at an absolute path with every symbol bound now and kept local to it.
// Null on failure, with the last error set (EINVAL for a path that is not absolute, ENOENT when
// the file is missing, ENOEXEC when it cannot be loaded).
LibraryHandle loadLibrary(const std::wstring& path);

// The address of an export, or null when the library has none of that name.
void* findSymbol(LibraryHandle library, const char* name);

// Releases one load of the library; false when the system refused.
bool unloadLibrary(LibraryHandle library);

}  // namespace platform
