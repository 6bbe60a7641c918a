#include "host/platform/DesktopShell.hpp"
#include "engine/common/Text.hpp"


namespace varlune::host {
namespace {

using text::startsWith;

std::string lowerScheme(const std::string& uri) { return text::asciiLower(uri.substr(0, uri.find(':'))); }

}  // namespace

NavigationVerdict judgeNavigation(const std::string& uri, const std::string& appOrigin, bool clickedLink) {
  // appOrigin is "<scheme>://<host>"; the path must follow it directly (not "app://localhost.evil/").
  if (uri == appOrigin || startsWith(uri, appOrigin + "/") || startsWith(uri, appOrigin + "?") ||
      startsWith(uri, appOrigin + "#")) {
    return NavigationVerdict::Allow;
  }
  // Frames the interface makes itself: empty or inline frames, and objects it created (a PDF preview).
  if (uri == "about:blank" || uri == "about:srcdoc" || startsWith(uri, "blob:" + appOrigin + "/")) {
    return NavigationVerdict::Allow;
  }
  if (uri.find(':') == std::string::npos) return NavigationVerdict::Refuse;
  const std::string scheme = lowerScheme(uri);
  if (clickedLink && (scheme == "https" || scheme == "http")) return NavigationVerdict::OpenInBrowser;
  return NavigationVerdict::Refuse;
}

}  // namespace varlune::host
