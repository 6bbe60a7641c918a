#include "engine/bridge/PageStartValues.hpp"

#include "engine/config/Configuration.hpp"

#include <future>
#include <memory>

namespace varlune::bridge {
namespace {

// The interface keeps the two values under these keys of the local key-value store.
constexpr std::string_view kThemeKey = config::THEME_STORAGE_KEY;
constexpr std::string_view kLanguageKey = config::LANGUAGE_STORAGE_KEY;

bool isTheme(const std::string& value) { return value == "light" || value == "dark" || value == "system"; }

// Only a code's shape is checked here (the interface knows its languages); the shape keeps the value harmless
// inside an attribute.
bool isLanguageShape(const std::string& value) {
  if (value.size() < 2 || value.size() > 3) return false;
  for (char c : value) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

std::shared_future<std::string> askValue(Engine& engine, std::string_view key) {
  auto answer = std::make_shared<std::promise<std::string>>();
  std::shared_future<std::string> future = answer->get_future().share();
  engine.call(Json{{"id", "page-start"}, {"method", "kv.get"}, {"params", {{"key", std::string(key)}}}},
              [answer](Json reply) {
                const auto result = reply.find("result");
                answer->set_value(result != reply.end() && result->is_string() ? result->get<std::string>() : "");
              });
  return future;
}

}  // namespace

PageStartValues readPageStartValues(Engine& engine, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto theme = askValue(engine, kThemeKey);
  auto language = askValue(engine, kLanguageKey);
  PageStartValues values;
  if (theme.wait_until(deadline) == std::future_status::ready && isTheme(theme.get())) values.theme = theme.get();
  if (language.wait_until(deadline) == std::future_status::ready && isLanguageShape(language.get())) {
    values.language = language.get();
  }
  return values;
}

}  // namespace varlune::bridge
