// The database under /rest/v1, in the shapes of PostgREST, for the calls the program makes: the three sync
// functions (POST /rest/v1/rpc/<name>) and the profile row (PATCH, and GET for the owner, on /rest/v1/profiles with
// an "id=eq.<uuid>" filter). Every call runs as the signed-in caller, so row-level security applies; an anonymous
// request may call nothing.
#pragma once

#include <httplib.h>

#include "cloud/standin/Services.hpp"

namespace varlune::cloud {

void registerRestRoutes(httplib::Server& server, Services& services);

}  // namespace varlune::cloud
