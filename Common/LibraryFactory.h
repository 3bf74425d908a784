#pragma once
// A library that a module loads at run time by its full path, and the factory it exports, which
// makes the object the module wants (an updater, an update mode, a communication target).
// The library is loaded at most once and its factory found at most once: a step that failed is
// tried again by the next call, and whatever was found stays (a library without the factory
// stays loaded). The path counts only until the library is loaded.
// Each failed step writes one line through the caller's log, so that it reads as part of the
// caller's own trace: the load failure with the path, or the caller's text for a missing factory
// and for a factory that made nothing.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/DynamicLibrary.h"

template <class Factory>
class LibraryFactory {
 public:
  using Log = std::function<void(const std::wstring&)>;
  struct Texts {
    const wchar_t* missingFactory;
    const wchar_t* noObject;
  };

  constexpr LibraryFactory(const char* factoryName, Texts texts) : factoryName_(factoryName), texts_(texts) {}
  LibraryFactory(const LibraryFactory&) = delete;
  LibraryFactory& operator=(const LibraryFactory&) = delete;

  // The object that the factory makes from `arguments`, or null once the failed step is logged.
  template <class... Arguments>
  auto make(const std::wstring& path, const Log& log, Arguments... arguments) {
    std::invoke_result_t<Factory, Arguments...> object = nullptr;
    if (library_ == nullptr) {
      library_ = platform::loadLibrary(path);
      if (library_ == nullptr) {
        log(L"LoadLibrary() failed on path= " + path);
        return object;
      }
    }
    if (factory_ == nullptr) {
      factory_ = reinterpret_cast<Factory>(platform::findSymbol(library_, factoryName_));
      if (factory_ == nullptr) {
        log(texts_.missingFactory);
        return object;
      }
    }
    object = factory_(arguments...);
    if (object == nullptr) log(texts_.noObject);
    return object;
  }

  // Releases the library; false when it was never loaded or the system refused. The handle and
  // the factory are kept, as a library is loaded once per process.
  bool unload() { return platform::unloadLibrary(library_); }

 private:
  const char* factoryName_;
  Texts texts_;
  platform::LibraryHandle library_ = nullptr;
  Factory factory_ = nullptr;
};
