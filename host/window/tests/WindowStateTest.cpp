/*
 * Checks the state file, the order of window calls and the tracker without a real window. File
 * tests work in a scratch folder named after the process, and a recording window turns each call
 * into text that can be compared in order. States and live windows are written as positional
 * aggregates whose field orders differ: WindowState starts with the size, LiveWindow with the
 * position.
 */
#include "host/window/WindowState.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace varlune::host {
namespace {

// Creates only the per-process folder, not folders inside the given name, so a test can leave
// those for the code under test to create. Files stay between tests of one process.
std::filesystem::path scratch(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() / ("varlune-window-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

// The temporary stream closes at the end of the statement, so the text is on file before the next
// read.
void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WindowStateFileTest, RoundTripsEveryFieldIndentedByTwoSpaces) {
  const auto file = scratch("nested/folder") / ".window-state.json";
  // Clears what an earlier run may have left, so that writing has to create the folder itself.
  std::filesystem::remove_all(file.parent_path());
  WindowState state{1280, 720, -40, 25, 100, 200, true, true, false, false};
  ASSERT_TRUE(writeWindowStates(file, {{"main", state}}).success());
  // Comparing the whole text also pins the field order and the final newline, which reading back
  // would not notice.
  EXPECT_EQ(readText(file),
            "{\n  \"main\": {\n    \"width\": 1280,\n    \"height\": 720,\n    \"x\": -40,\n    \"y\": 25,\n"
            "    \"prev_x\": 100,\n    \"prev_y\": 200,\n    \"maximized\": true,\n    \"visible\": true,\n"
            "    \"decorated\": false,\n    \"fullscreen\": false\n  }\n}\n");
  auto read = readWindowStates(file);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at("main"), state);
}

// The texts fail at different stages: the first two do not parse, the next two are not objects,
// then come eleven fields, two fields, a negative width, a fractional width and a string for a
// flag. In the last one a valid "main" is lost because "other" is not a state. The good text read
// afterwards shows that the shared fields are not what was rejected.
TEST(WindowStateFileTest, ReadsMissingOrMalformedFilesAsNoState) {
  const std::string good =
      R"("width": 1, "height": 2, "x": 3, "y": 4, "prev_x": 5, "prev_y": 6, "maximized": false, "visible": true,
         "decorated": true, "fullscreen": false)";
  const auto file = scratch("state.json");
  for (const std::string& text : std::vector<std::string>{
           std::string(""),
           std::string("{"),
           std::string("[]"),
           std::string("null"),
           "{\"main\": {" + good + ", \"extra\": 1}}",
           R"({"main": {"width": 1, "height": 2}})",
           R"({"main": {"width": -1, "height": 2, "x": 3, "y": 4, "prev_x": 5, "prev_y": 6, "maximized": false,
               "visible": true, "decorated": true, "fullscreen": false}})",
           R"({"main": {"width": 1.5, "height": 2, "x": 3, "y": 4, "prev_x": 5, "prev_y": 6, "maximized": false,
               "visible": true, "decorated": true, "fullscreen": false}})",
           R"({"main": {"width": 1, "height": 2, "x": 3, "y": 4, "prev_x": 5, "prev_y": 6, "maximized": "no",
               "visible": true, "decorated": true, "fullscreen": false}})",
           "{\"main\": {" + good + "}, \"other\": 7}",
       }) {
    writeText(file, text);
    EXPECT_TRUE(readWindowStates(file).empty()) << text;
  }
  writeText(file, "{\"main\": {" + good + "}}");
  EXPECT_EQ(readWindowStates(file).at("main").x, 3);
  EXPECT_TRUE(readWindowStates(scratch("absent.json")).empty());
}

// Setters append to one list, so a test sees both which calls were made and their order. A test
// can change the screens before applying a state.
class RecordingWindow : public WindowControls {
 public:
  std::vector<Rect> screens{{0, 0, 1920, 1080}};
  std::vector<std::string> calls;
  std::vector<Rect> monitors() override { return screens; }
  void setDecorated(bool decorated) override { calls.push_back(decorated ? "decorated" : "undecorated"); }
  void move(std::int32_t x, std::int32_t y) override {
    calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void resize(std::uint32_t w, std::uint32_t h) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void maximize() override { calls.push_back("maximize"); }
  void setFullscreen(bool on) override { calls.push_back(on ? "fullscreen" : "windowed"); }
  void show() override { calls.push_back("show"); }
};

// On the single 1920x1080 screen, a window at x 2500 lies beyond the right edge, so the move is
// left out but the rest still runs. At -300,-100 with size 900x600 it reaches 600,500, which
// overlaps the screen, so it is moved there. The maximized case has x/y 0,0 and moves to
// prev_x/prev_y 300,200 instead.
TEST(ApplyWindowStateTest, AppliesInOrderAndMovesOnlyOntoAConnectedMonitor) {
  struct Case {
    std::string name;
    WindowState state;
    std::vector<std::string> calls;
  };
  for (const Case& c : std::vector<Case>{
           {"moved and resized", {900, 600, 150, 120, 150, 120, false, true, true, false},
            {"decorated", "move 150,120", "resize 900x600", "windowed", "show"}},
           {"maximized returns to its earlier place", {900, 600, 0, 0, 300, 200, true, true, true, false},
            {"decorated", "move 300,200", "resize 900x600", "maximize", "windowed", "show"}},
           {"on a monitor no longer connected", {900, 600, 2500, 100, 2500, 100, false, true, true, false},
            {"decorated", "resize 900x600", "windowed", "show"}},
           {"partly on the monitor", {900, 600, -300, -100, -300, -100, false, true, false, true},
            {"undecorated", "move -300,-100", "resize 900x600", "fullscreen", "show"}},
       }) {
    RecordingWindow window;
    applyWindowState(c.state, window);
    EXPECT_EQ(window.calls, c.calls) << c.name;
  }
  RecordingWindow twoScreens;
  // This screen spans x 1920 to 3200, so the same position 2500,100 is now reachable and the move
  // follows the decoration call.
  twoScreens.screens.push_back({1920, 0, 1280, 1024});
  applyWindowState({900, 600, 2500, 100, 2500, 100, false, true, true, false}, twoScreens);
  EXPECT_EQ(twoScreens.calls[1], "move 2500,100");
}

// The maximized measurements change only the flag: the size 1000x700 and position 200,150 come
// from the earlier normal observation, and prev_x/prev_y follow that position.
TEST(WindowStateTrackerTest, KeepsTheNormalGeometryOfAWindowClosedWhileMaximized) {
  WindowStateTracker tracker({1200, 800, 10, 10, 10, 10, false, true, true, false});
  tracker.observe({200, 150, 1000, 700, false, false, false, true, true});
  tracker.observe({0, 0, 1920, 1080, true, false, false, true, true});  // maximized: not a normal place
  WindowState saved = tracker.finish({0, 0, 1920, 1080, true, false, false, true, true});
  EXPECT_EQ(saved, (WindowState{1000, 700, 200, 150, 200, 150, true, true, true, false}));

  WindowStateTracker plain({1200, 800, 10, 10, 10, 10, false, true, true, false});
  saved = plain.finish({320, 240, 1100, 650, false, false, false, true, true});
  EXPECT_EQ(saved, (WindowState{1100, 650, 320, 240, 320, 240, false, true, true, false}));

  // The position -32000 and zero size of a minimized window must not replace the starting
  // geometry.
  WindowStateTracker minimized({1200, 800, 10, 10, 10, 10, false, true, true, false});
  saved = minimized.finish({-32000, -32000, 0, 0, false, true, false, true, true});
  EXPECT_EQ(saved.x, 10);
  EXPECT_EQ(saved.width, 1200u);
}

}  // namespace
}  // namespace varlune::host
