// libcurl, opened when the first request is sent rather than linked: only a run that talks to the cloud needs it,
// and linking it would load some thirty libraries into every process. The table holds the functions the HTTP
// transport calls, typed from curl's own declarations.
#pragma once

#define CURL_DISABLE_TYPECHECK  // the type-checking macros would wrap curl_easy_setopt, which is called through here
#include <curl/curl.h>

#include "engine/common/Result.hpp"

namespace varlune::account {

struct CurlLibrary {
  decltype(&::curl_global_init) globalInit;
  decltype(&::curl_multi_init) multiInit;
  decltype(&::curl_multi_cleanup) multiCleanup;
  decltype(&::curl_multi_wakeup) multiWakeup;
  decltype(&::curl_multi_add_handle) multiAddHandle;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle;
  decltype(&::curl_multi_perform) multiPerform;
  decltype(&::curl_multi_poll) multiPoll;
  decltype(&::curl_multi_info_read) multiInfoRead;
  decltype(&::curl_easy_init) easyInit;
  decltype(&::curl_easy_cleanup) easyCleanup;
  decltype(&::curl_easy_setopt) easySetopt;
  decltype(&::curl_easy_getinfo) easyGetinfo;
  decltype(&::curl_easy_strerror) easyStrerror;
  decltype(&::curl_slist_append) slistAppend;
  decltype(&::curl_slist_free_all) slistFreeAll;
};

// Opens libcurl once per process (and runs its global initialisation); later calls answer the same table, or the
// same error when it could not be opened.
Result<const CurlLibrary*> curlLibrary();

}  // namespace varlune::account
