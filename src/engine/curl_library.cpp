/*
 * Loads libcurl at run time through dlopen, copies the functions the program calls into a static
 * table and runs its global start once. curl_library keeps the result in a function-local static,
 * so loading is tried only once: a failure is reported and the null is kept for every later call.
 */
#include "engine/curl_library.hpp"

#include <dlfcn.h>

#include <iostream>

namespace tv {

namespace {

// The soname of the libcurl ABI this program is built against.
constexpr const char* kSoname = "libcurl.so.4";

template <typename F>
bool bind(void* lib, const char* name, F& out) {
  // dlsym returns a plain pointer; it is cast to the function-pointer type of the field being
  // filled.
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

const CurlLibrary* load() {
  // RTLD_NOW resolves every symbol here, so missing dependencies fail at load rather than on a
  // later call.
  void* lib = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    std::cerr << "tolvane: cannot load " << kSoname << ": " << (why ? why : "unknown error")
              << "\n";
    return nullptr;
  }
  static CurlLibrary l{};
  CURLcode (*global_init)(long) = nullptr;
  if (!bind(lib, "curl_global_init", global_init) || !bind(lib, "curl_easy_init", l.easy_init) ||
      !bind(lib, "curl_easy_setopt", l.easy_setopt) ||
      !bind(lib, "curl_easy_perform", l.easy_perform) ||
      !bind(lib, "curl_easy_getinfo", l.easy_getinfo) ||
      !bind(lib, "curl_easy_cleanup", l.easy_cleanup) ||
      !bind(lib, "curl_easy_strerror", l.easy_strerror) ||
      !bind(lib, "curl_slist_append", l.slist_append) ||
      !bind(lib, "curl_slist_free_all", l.slist_free_all)) {
    std::cerr << "tolvane: " << kSoname << " lacks a function this program needs\n";
    return nullptr;
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::cerr << "tolvane: " << kSoname << " did not start\n";
    return nullptr;
  }
  // Never unloaded: the library stays for the rest of the run.
  return &l;
}

}  // namespace

const CurlLibrary* curl_library() {
  // C++ runs this initialiser exactly once, even when several threads make the first call
  // together.
  static const CurlLibrary* const lib = load();
  return lib;
}

}  // namespace tv
