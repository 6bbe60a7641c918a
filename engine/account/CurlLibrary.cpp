/*
 * Loads libcurl at run time and fills a table of its functions for the HTTP transport to call
 * through. The table is handed out only once the library has opened, every symbol has been found
 * and curl's global initialisation has succeeded; any step that fails yields an error text
 * instead. The outcome is kept in a function-local static, so success and failure alike last for
 * the whole process.
 */
#include "engine/account/CurlLibrary.hpp"

#include "engine/common/SharedLibrary.hpp"

#include <optional>

namespace varlune::account {
namespace {

Result<const CurlLibrary*> openCurl() {
  static std::optional<SharedLibrary> library;  // kept open for the life of the process
  auto opened = SharedLibrary::open({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"});
  if (!opened) return Result<const CurlLibrary*>::failure("libcurl could not be loaded: " + opened.error());
  library.emplace(std::move(opened).value());
  SharedLibrary& l = *library;
  static CurlLibrary curl{
      l.function<decltype(CurlLibrary::globalInit)>("curl_global_init"),
      l.function<decltype(CurlLibrary::multiInit)>("curl_multi_init"),
      l.function<decltype(CurlLibrary::multiCleanup)>("curl_multi_cleanup"),
      l.function<decltype(CurlLibrary::multiWakeup)>("curl_multi_wakeup"),
      l.function<decltype(CurlLibrary::multiAddHandle)>("curl_multi_add_handle"),
      l.function<decltype(CurlLibrary::multiRemoveHandle)>("curl_multi_remove_handle"),
      l.function<decltype(CurlLibrary::multiPerform)>("curl_multi_perform"),
      l.function<decltype(CurlLibrary::multiPoll)>("curl_multi_poll"),
      l.function<decltype(CurlLibrary::multiInfoRead)>("curl_multi_info_read"),
      l.function<decltype(CurlLibrary::easyInit)>("curl_easy_init"),
      l.function<decltype(CurlLibrary::easyCleanup)>("curl_easy_cleanup"),
      l.function<decltype(CurlLibrary::easySetopt)>("curl_easy_setopt"),
      l.function<decltype(CurlLibrary::easyGetinfo)>("curl_easy_getinfo"),
      l.function<decltype(CurlLibrary::easyStrerror)>("curl_easy_strerror"),
      l.function<decltype(CurlLibrary::slistAppend)>("curl_slist_append"),
      l.function<decltype(CurlLibrary::slistFreeAll)>("curl_slist_free_all"),
  };
  // Checked once the table is filled and before the first call through it, so one message covers
  // the lookups together.
  if (!l.missing().empty()) {
    return Result<const CurlLibrary*>::failure("libcurl lacks " + l.missing() + " (version 7.68 or later is needed)");
  }
  // curl requires its global initialisation before its other functions are used, so it runs before
  // the table is handed out.
  if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return Result<const CurlLibrary*>::failure("libcurl could not be initialised");
  }
  return &curl;
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
  // A failure is remembered too: a libcurl installed while the program runs is not noticed until
  // it restarts.
  static const Result<const CurlLibrary*> loaded = openCurl();  // thread-safe once
  return loaded;
}

}  // namespace varlune::account
