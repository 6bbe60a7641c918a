// The page-start values written onto the root element of a served page.
#include "host/assets/PageStart.hpp"

#include <gtest/gtest.h>

namespace varlune::host {
namespace {

// Each case is a page, the two values and the exact page expected, so a change outside the root
// tag fails as well.
TEST(PageStartTest, WritesLanguageAndAppearanceOntoTheRootElement) {
  struct Case {
    std::string page;
    std::string theme;
    std::string language;
    std::string expected;
  };
  // An attribute already there is replaced in its place, so the order in the tag stays; a missing
  // one is added before the closing bracket, language first. The lang on <body> lies past the root
  // tag's end and must stay. Empty values, a page without the tag and a tag never closed leave the
  // text as it was.
  for (const Case& c : std::vector<Case>{
           {R"(<!doctype html><html lang="en"><head>)", "dark", "de",
            R"(<!doctype html><html lang="de" data-theme-choice="dark"><head>)"},
           {R"(<html lang="en"><head>)", "", "zh", R"(<html lang="zh"><head>)"},
           {R"(<html lang="en"><head>)", "system", "", R"(<html lang="en" data-theme-choice="system"><head>)"},
           {R"(<html><body lang="en">)", "light", "pt", R"(<html lang="pt" data-theme-choice="light"><body lang="en">)"},
           {R"(<html data-theme-choice="dark" lang="fr">)", "light", "ru",
            R"(<html data-theme-choice="light" lang="ru">)"},
           {R"(<html lang="en">)", "", "", R"(<html lang="en">)"},
           {"no root element here", "dark", "de", "no root element here"},
           {"<html lang=\"en\"", "dark", "de", "<html lang=\"en\""},
       }) {
    // The input page is printed on failure to tell the cases apart.
    EXPECT_EQ(withPageStart(c.page, c.theme, c.language), c.expected) << c.page;
  }
}

}  // namespace
}  // namespace varlune::host
