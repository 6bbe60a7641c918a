// A form-submission endpoint for the program's feedback form, so that tests see what the form really sends:
// POST /feedback/<form id> with a JSON object is stored as a file in --feedback-dir ({formId, contentType,
// accept, body}) and answered {"ok": true}, as a form service does. Without --feedback-dir the endpoint is absent
// (404). It needs no API key: form services take submissions from anyone.
#pragma once

#include <httplib.h>

#include "cloud/standin/Services.hpp"

namespace varlune::cloud {

void registerFeedbackRoutes(httplib::Server& server, Services& services);

}  // namespace varlune::cloud
