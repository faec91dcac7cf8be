#pragma once
// libcurl, loaded when the first server request is made rather than when the
// program starts: it brings some twenty libraries of its own (TLS, LDAP,
// Kerberos, SSH...), and their loading would otherwise delay the first frame
// of every start, offline games included.

#include <curl/curl.h>

namespace tv {

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once (safe from any thread);
// null when it cannot be loaded, with the reason written once to the
// standard error.
const CurlLibrary* curl_library();

}  // namespace tv
