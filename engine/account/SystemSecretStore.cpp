// The Secret Service through libsecret's synchronous calls: they talk to a local daemon over D-Bus, never to the
// network. Secrets are stored under the schema "com.peltrove.varlune.Session" with two attributes: the secret's
// name and the data folder it belongs to. libsecret is opened at run time, not linked (it brings GLib, GIO and
// libgcrypt): the first session lookup opens it, and where it cannot be opened the session stays in memory.
#include "engine/account/SecretStore.hpp"

#include "engine/common/Log.hpp"
#include "engine/common/SharedLibrary.hpp"

#include <libsecret/secret.h>

#include <optional>

#include <cstdlib>
#include <cstring>

namespace varlune::account {
namespace {

constexpr const char* kPrefix = "[Auth]";

const SecretSchema* sessionSchema() {
  static const SecretSchema schema = {
      "com.peltrove.varlune.Session",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The functions called here, from libsecret and the GLib it depends on.
struct SecretLibrary {
  decltype(&::secret_password_lookup_sync) lookup;
  decltype(&::secret_password_store_sync) store;
  decltype(&::secret_password_clear_sync) clear;
  decltype(&::secret_password_free) free;
  decltype(&::g_error_free) errorFree;
};

Result<const SecretLibrary*> openSecretLibrary() {
  static std::optional<SharedLibrary> library;  // kept open for the life of the process
  auto opened = SharedLibrary::open({"libsecret-1.so.0", "libsecret-1.so"});
  if (!opened) return Result<const SecretLibrary*>::failure("libsecret could not be loaded: " + opened.error());
  library.emplace(std::move(opened).value());
  SharedLibrary& l = *library;
  static SecretLibrary secret{
      l.function<decltype(SecretLibrary::lookup)>("secret_password_lookup_sync"),
      l.function<decltype(SecretLibrary::store)>("secret_password_store_sync"),
      l.function<decltype(SecretLibrary::clear)>("secret_password_clear_sync"),
      l.function<decltype(SecretLibrary::free)>("secret_password_free"),
      l.function<decltype(SecretLibrary::errorFree)>("g_error_free"),
  };
  if (!l.missing().empty()) return Result<const SecretLibrary*>::failure("libsecret lacks " + l.missing());
  return &secret;
}

Result<const SecretLibrary*> secretLibrary() {
  static const Result<const SecretLibrary*> loaded = openSecretLibrary();
  return loaded;
}

std::string takeError(const SecretLibrary& secret, GError* error) {
  std::string message = error && error->message ? error->message : "unknown Secret Service error";
  if (error) secret.errorFree(error);
  return message;
}

class SystemSecretStore final : public SecretStore {
 public:
  SystemSecretStore(const SecretLibrary& secret, std::string profile) : secret_(secret), profile_(std::move(profile)) {}

  Result<std::optional<std::string>> load(const std::string& name) override {
    GError* error = nullptr;
    gchar* secret = secret_.lookup(sessionSchema(), nullptr, &error, "name", name.c_str(), "profile",
                                                profile_.c_str(), nullptr);
    if (error) return Result<std::optional<std::string>>::failure(takeError(secret_, error));
    if (!secret) return std::optional<std::string>();
    std::string value(secret);
    secret_.free(secret);
    return std::optional<std::string>(std::move(value));
  }

  Status save(const std::string& name, const std::string& secret) override {
    GError* error = nullptr;
    const std::string label = "Varlune session (" + profile_ + ")";
    const gboolean stored =
        secret_.store(sessionSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                   &error, "name", name.c_str(), "profile", profile_.c_str(), nullptr);
    if (error) return Status::failure(takeError(secret_, error));
    if (!stored) return Status::failure("the Secret Service did not store the session");
    return ok();
  }

  Status remove(const std::string& name) override {
    GError* error = nullptr;
    secret_.clear(sessionSchema(), nullptr, &error, "name", name.c_str(), "profile", profile_.c_str(),
                               nullptr);
    if (error) return Status::failure(takeError(secret_, error));
    return ok();
  }

  bool persistent() const override { return true; }

 private:
  const SecretLibrary& secret_;
  std::string profile_;
};

}  // namespace

std::unique_ptr<SecretStore> openSystemSecretStore(const std::filesystem::path& dataFolder) {
  // Without a session bus libsecret would try to start one; there is no Secret Service to find then anyway.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return nullptr;
  auto secret = secretLibrary();
  if (!secret) {
    log::warn(kPrefix, secret.error() + "; the session is kept in memory only");
    return nullptr;
  }
  std::error_code ignored;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(dataFolder, ignored);
  auto store = std::make_unique<SystemSecretStore>(*secret.value(), canonical.empty() ? dataFolder.string() : canonical.string());
  // A lookup that answers (found or not) proves a Secret Service is there and usable.
  auto probe = store->load("probe");
  if (!probe) {
    log::warn(kPrefix, "No Secret Service answered (" + probe.error() + "); the session is kept in memory only");
    return nullptr;
  }
  return store;
}

std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& dataFolder) {
  const char* forced = std::getenv("VARLUNE_SECRET_STORE");
  if (!(forced && std::strcmp(forced, "memory") == 0)) {
    if (auto system = openSystemSecretStore(dataFolder)) return system;
  }
  return std::make_unique<MemorySecretStore>();
}

}  // namespace varlune::account
