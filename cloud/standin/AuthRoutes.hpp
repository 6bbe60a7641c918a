// Email-and-password accounts under /auth/v1, in the shapes of Supabase Auth: sign-up, password and refresh-token
// grants, the current user (read and update) and sign-out.
//
// Sessions: each sign-in opens a session; its access token (HS256, "exp" after the configured lifetime) names the
// session, and its refresh token is stored only as a SHA-256 digest. A refresh spends the token and hands out a new
// one; a spent token presented again ends the session. Sign-out ends sessions. There is no mail server: sign-ups
// are confirmed at once and email changes take effect at once.
#pragma once

#include <httplib.h>

#include "cloud/standin/Services.hpp"

namespace varlune::cloud {

void registerAuthRoutes(httplib::Server& server, Services& services);

}  // namespace varlune::cloud
