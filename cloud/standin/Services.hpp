// Everything the routes share, made once at start.
#pragma once

#include <semaphore>

#include "cloud/standin/Database.hpp"
#include "cloud/standin/Gateway.hpp"
#include "cloud/standin/Jwt.hpp"
#include "cloud/standin/Settings.hpp"

namespace varlune::cloud {

struct Services {
  Services(Settings settingsIn, std::string issuerIn)
      : settings(std::move(settingsIn)),
        issuer(std::move(issuerIn)),
        database(settings.databaseConnection, settings.databaseConnections),
        signer(settings.jwtSecret),
        gateway(settings.apiKey, signer) {}

  Settings settings;
  std::string issuer;  // "iss" of the access tokens
  Database database;
  JwtSigner signer;
  Gateway gateway;
  // Password hashing takes 64 MiB and a core for a tenth of a second: at most two at a time.
  std::counting_semaphore<2> hashing{2};
};

}  // namespace varlune::cloud
