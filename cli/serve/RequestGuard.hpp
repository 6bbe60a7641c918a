// What keeps `varlune-cli serve` to the writer's own browser tab. The server listens on 127.0.0.1 only, yet any web
// page the browser shows can send requests to loopback, and a rebinding DNS name can make a foreign page look
// same-origin. So every request must name this server in its Host header, a bridge call must carry the per-launch
// token (handed to the page in the address's fragment, which is never sent over the wire), and a browser request
// from any other origin is refused even with the token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varlune::cli {

// 32 random bytes from the system's generator, as hex.
std::string newToken();

// "127.0.0.1:<port>" or "localhost:<port>".
bool hostAllowed(std::string_view host, int port);
// No Origin (a non-browser client) or exactly this server's origin.
bool originAllowed(const std::optional<std::string>& origin, int port);
// Compares in constant time, so the token cannot be guessed byte by byte from response times.
bool tokenMatches(std::string_view given, std::string_view token);
// The token of "Bearer <token>", or nothing.
std::optional<std::string_view> bearerToken(std::string_view authorization);

}  // namespace varlune::cli
