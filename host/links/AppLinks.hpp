// Links into the program from outside. The emails that finish a sign-up or a password reset link back to
// "varlune://app/auth/callback?...#..." (the desktop entry registers the scheme), and the desktop starts
// `varlune <link>`. Only the account's callback page can be opened this way; the query and fragment are passed on
// as they are and read by that page.
#pragma once

#include <optional>
#include <string>

namespace varlune::host {

// The page address a link opens in the window ("/auth/callback?...#..."), or nothing when the link is not one the
// program opens.
std::optional<std::string> appLinkTarget(const std::string& link);

// The origin the interface gives the backend for links back into the desktop program ("varlune://app").
std::string appLinkOrigin();

}  // namespace varlune::host
