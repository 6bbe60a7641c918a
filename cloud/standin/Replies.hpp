// Answers in the shapes Supabase's services use, so that a Supabase client reads them unchanged:
// Auth errors {"code", "error_code", "msg"}, database (REST) errors {"code", "details", "hint", "message"},
// gateway errors {"message"}.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "cloud/standin/Database.hpp"

namespace varlune::cloud {

void sendJson(httplib::Response& response, int status, const nlohmann::json& body);
void sendJsonText(httplib::Response& response, int status, const std::string& body);
void sendAuthError(httplib::Response& response, int status, std::string_view errorCode, std::string_view message);
void sendRestError(httplib::Response& response, int status, std::string_view code, std::string_view message,
                   std::string_view details = {}, std::string_view hint = {});
// A database error as PostgREST reports it, with the HTTP status PostgREST gives that SQLSTATE.
void sendSqlError(httplib::Response& response, const SqlError& error);

// The request body as a JSON object, or nothing (discarded) when it is not one.
nlohmann::json parseObject(const std::string& body);

}  // namespace varlune::cloud
