// Where the view may go: it stays on the application's origin whatever is dropped on it or linked from it.
#include "host/platform/DesktopShell.hpp"

#include <gtest/gtest.h>

namespace varlune::host {
namespace {

TEST(NavigationPolicyTest, KeepsTheViewOnTheApplication) {
  const std::string origin = "app://localhost";
  const struct {
    const char* uri;
    bool clicked;
    NavigationVerdict verdict;
  } cases[] = {
      {"app://localhost/", false, NavigationVerdict::Allow},
      {"app://localhost/index.html#/script", false, NavigationVerdict::Allow},
      {"app://localhost", false, NavigationVerdict::Allow},
      {"blob:app://localhost/5b1f", false, NavigationVerdict::Allow},
      {"about:blank", false, NavigationVerdict::Allow},
      {"blob:https://example.com/5b1f", false, NavigationVerdict::Refuse},
      {"app://localhost.example.com/", false, NavigationVerdict::Refuse},
      {"app://localhost@evil/", false, NavigationVerdict::Refuse},
      {"file:///home/writer/draft.fountain", false, NavigationVerdict::Refuse},  // a dropped file
      {"file:///home/writer/draft.fountain", true, NavigationVerdict::Refuse},
      {"https://example.com/help", true, NavigationVerdict::OpenInBrowser},
      {"HTTP://example.com/", true, NavigationVerdict::OpenInBrowser},
      {"https://example.com/help", false, NavigationVerdict::Refuse},  // not the writer's click: a script or redirect
      {"javascript:alert(1)", true, NavigationVerdict::Refuse},
      {"data:text/html,<p>x</p>", true, NavigationVerdict::Refuse},
      {"mailto:someone@example.com", true, NavigationVerdict::Refuse},
      {"", false, NavigationVerdict::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgeNavigation(c.uri, origin, c.clicked), c.verdict) << c.uri << (c.clicked ? " (clicked)" : "");
  }
}

}  // namespace
}  // namespace varlune::host
