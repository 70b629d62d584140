/*
 * Drives a Program, the form on a headless platform with its own folder, tick by tick, and checks
 * how it starts and ends: the run states it steps through, the welcome and splash panels, when the
 * data file is written, Escape and quit requests, and the rate meter. Further tests check one
 * shared message for pets evolving together, the overlay after a screen change and across two
 * monitors, and the settings text. Every test calls load before ticking. Panel and window
 * positions are in twips, fifteen to a pixel, so the default 1920 x 1080 screen is 28800 x 16200.
 */
#include <gtest/gtest.h>

#include "model/datafile.h"
#include "shell/settings.h"
#include "sim/life.h"
#include "support.h"

namespace pet {
namespace {

using test::DataLines;
using test::Program;
using H = HeadlessPlatform;

// Loading alone makes these window calls, in this order, with the overlay placed over the whole
// screen in twips.
TEST(StartUp, LoadSequenceSetsUpTheOverlay) {
  Program p;
  p.load();
  EXPECT_EQ(p.platform.windowCalls(),
            (std::vector<std::string>{"keyPreview on", "background " + std::to_string(kKeyColour),
                                      "place 0 0 28800 16200",
                                      "colourKey " + std::to_string(kKeyColour), "topmost"}));
}

// With no data file, the first tick records the minute and sets run state 1; the second shows the
// welcome (Picture2) with the about picture (Picture3) inside it.
TEST(StartUp, FirstRunShowsTheWelcomeUntilOk) {
  Program p;
  p.load();
  p.tick();
  EXPECT_EQ(p.s.runState, 1);
  EXPECT_EQ(p.s.lastMinute, "0930");
  p.tick();
  EXPECT_EQ(p.s.runState, 2);
  const auto& info = p.platform.controlState(ControlId::Picture2);
  const auto& about = p.platform.controlState(ControlId::Picture3);
  EXPECT_TRUE(info.visible);
  EXPECT_TRUE(about.visible);
  // Centred on a 1920 x 1080 screen: (28800 - 6135) / 2 = 11332.5 rounds to even.
  EXPECT_EQ(info.left, 11332);
  // Integer halving: (16200 - 5775) / 2 = 5212; the about picture sits at a fixed offset of 360
  // and 2280 twips inside the welcome.
  EXPECT_EQ(info.top, (16200 - 5775) / 2);
  EXPECT_EQ(about.left, info.left + 360);
  EXPECT_EQ(about.top, info.top + 2280);

  // Three hundred ticks without OK leave state 2 and write no file.
  p.tick(300);
  EXPECT_EQ(p.s.runState, 2) << "nothing happens until OK";
  EXPECT_FALSE(p.dir.exists("zpdata.mrdt"));

  // Command5 is the welcome's OK: it hides Picture2 and sets state 3; the next tick reaches 10,
  // hides Picture3 and sets forceFirstPet and settei.
  p.form.Command5_Click();
  EXPECT_FALSE(p.platform.controlState(ControlId::Picture2).visible);
  EXPECT_EQ(p.s.runState, 3);
  p.tick();
  EXPECT_EQ(p.s.runState, 10);
  EXPECT_FALSE(p.platform.controlState(ControlId::Picture3).visible);
  EXPECT_EQ(p.s.forceFirstPet, 1);
  EXPECT_EQ(p.s.settei, 1);

  // The first minute step comes at the next change of the minute; it writes
  // the file once there is a pet to keep.
  p.platform.setClock(H::localMs(2026, 12, 10, 9, 30, 59));
  // From 09:30:59 these ticks carry the clock past 09:31:00, so the minute step runs, but with no
  // pet it writes nothing.
  p.tick();
  p.tick(70);
  EXPECT_EQ(p.s.lastMinute, "0931");
  EXPECT_FALSE(p.dir.exists("zpdata.mrdt")) << "a file with no pets";
  // Command1 on the panel now open makes the first pet; the next change of minute saves it.
  p.form.controlClicked(ControlId::Command1);
  p.tick();
  ASSERT_EQ(p.s.petCount, 1);
  p.platform.setClock(H::localMs(2026, 12, 10, 9, 31, 59));
  p.tick(70);
  EXPECT_EQ(p.s.lastMinute, "0932");
  EXPECT_TRUE(p.dir.exists("zpdata.mrdt"));
}

// OK while the state is still 1, before the welcome shows, leaves the state as it is.
TEST(StartUp, OkOutsideTheWelcomeOnlyHidesThePanel) {
  Program p;
  p.load();
  p.tick();
  p.form.Command5_Click();
  EXPECT_EQ(p.s.runState, 1);
}

// Returning path: with a data file, the first tick finds it (state 8), the second loads it and
// shows the splash (state 9), centred by rounding half to even.
TEST(StartUp, ReturningPathHoldsTheSplashForThreeSecondChanges) {
  Program p;
  DataLines d;
  d.petCount = 1;
  d.slots[0] = test::pet(1, 10, 20);
  p.dir.write("zpdata.mrdt", d.bytes());
  // Half a second past 09:30:00, so the three second changes fall on :01, :02 and :03 and the loop
  // stops on :03.
  p.platform.setClock(H::localMs(2026, 12, 10, 9, 30, 0) + 500);
  p.load();
  p.tick();
  EXPECT_EQ(p.s.runState, 8);
  p.tick();
  EXPECT_EQ(p.s.runState, 9);
  EXPECT_EQ(p.s.petCount, 1);
  const auto& splash = p.platform.controlState(ControlId::Picture3);
  EXPECT_TRUE(splash.visible);
  EXPECT_EQ(splash.left, 11738);  // (28800 - 5325) / 2 = 11737.5, to even
  EXPECT_EQ(splash.top, 6638);    // 6637.5

  // Three clock-second changes: 09:30:01, :02, :03.
  int ticks = 0;
  // Capped at 1000 ticks so that a state stuck at 9 fails the test instead of hanging it.
  while (p.s.runState == 9 && ticks < 1000) {
    p.tick(1, 100);
    ++ticks;
  }
  EXPECT_EQ(p.s.runState, 10);
  EXPECT_FALSE(splash.visible);
  EXPECT_EQ(p.platform.now().second, 3);
  // The first running tick performs the minute step and saves.
  std::filesystem::remove(p.dir.file("zpdata.mrdt"));
  p.tick();
  EXPECT_EQ(p.s.lastMinute, "0930");
  EXPECT_EQ(p.dir.read("zpdata.mrdt"), formatData(p.s));
  EXPECT_EQ(p.s.settei, 0);
  EXPECT_EQ(p.s.panelSlot, 0);
}

TEST(StartUp, EscapeSavesThenEndsAtOnceExceptBeforeTheFileIsLoaded) {
  struct Case {
    int ticksBefore;
    bool haveFile;
    bool saves;
  };
  // Before the file is loaded (0 or 1 ticks), Escape leaves the user's bytes untouched; from the
  // splash on, it writes the current state.
  for (Case c : {Case{0, true, false},    // before the search
                 Case{1, true, false},    // found, not yet loaded
                 Case{2, true, true},     // splash
                 Case{5, true, true}}) {  // running
    SCOPED_TRACE(testing::Message() << c.ticksBefore << (c.haveFile ? " with a file" : ""));
    Program p;
    DataLines d;
    d.petCount = 1;
    d.slots[0] = test::pet(1, 10, 20);
    std::string bytes = d.bytes();
    if (c.haveFile) p.dir.write("zpdata.mrdt", bytes);
    p.load();
    p.tick(c.ticksBefore);
    // Only key code 27 ends the program; 65 changes nothing.
    p.form.Form_KeyDown(65, 0);  // any other key: nothing
    EXPECT_FALSE(p.form.ended());
    p.form.Form_KeyDown(27, 1);
    EXPECT_TRUE(p.form.ended());
    EXPECT_TRUE(p.platform.endCalled());
    const std::string saved = p.dir.read("zpdata.mrdt");
    // A hundred further ticks do not rewrite the file, so nothing runs once the program has ended.
    p.tick(100);
    EXPECT_EQ(p.dir.read("zpdata.mrdt"), saved) << "nothing runs after the end";
    EXPECT_EQ(saved, c.saves ? formatData(p.s) : bytes);
  }
}

TEST(StartUp, APetCreatedBeforeTheFirstMinuteOutlivesEscape) {
  Program first;
  first.load();
  // Two ticks reach the welcome; after OK, three more open the settings of slot 1, where Command1
  // makes the pet.
  first.tick(2);
  first.form.Command5_Click();  // the welcome's OK
  first.tick(3);                // the settings of slot 1 open
  first.form.controlClicked(ControlId::Command1);
  first.tick();
  ASSERT_EQ(first.s.petCount, 1);
  // The minute step has not run yet, so only Escape's own save can keep this pet.
  ASSERT_EQ(first.s.lastMinute, "0930");
  first.form.Form_KeyDown(27, 0);
  ASSERT_TRUE(first.form.ended());

  Program again;
  again.dir.write("zpdata.mrdt", first.dir.read("zpdata.mrdt"));
  again.load();
  // Started again on that file, the program skips the welcome and keeps the pet's growth period.
  again.runUntilRunning();
  EXPECT_EQ(again.s.petCount, 1);
  EXPECT_EQ(again.s.growthPeriod[1], first.s.growthPeriod[1]);
  EXPECT_FALSE(again.platform.controlState(ControlId::Picture2).visible) << "no welcome again";
}

// A first run ended before its first pet (Escape, or a quit request from a
// signal or the session) writes nothing, however long it waited: the next
// start shows the welcome again and leads to the first pet. Once there is a
// pet, ending saves as ever.
TEST(StartUp, AFirstRunEndedBeforeItsFirstPetWritesNothing) {
  struct Case {
    const char* what;
    bool okClicked;     // past the welcome, on the new-pet panel
    bool minutePassed;  // the clock's minute changed on that panel
    bool petCreated;
    bool byEscape;  // else a quit request
    bool writes;
  };
  // One case for each step at which a first run can end, by either means, before and after its
  // first pet.
  for (const Case& c :
       {Case{"Escape on the welcome", false, false, false, true, false},
        Case{"a quit request on the welcome", false, false, false, false, false},
        Case{"Escape on the new-pet panel", true, false, false, true, false},
        Case{"Escape on the new-pet panel after a minute", true, true, false, true, false},
        Case{"a quit request on the new-pet panel after a minute", true, true, false, false, false},
        Case{"Escape after the first pet, made after a minute", true, true, true, true, true},
        Case{"Escape after the first pet", true, false, true, true, true},
        Case{"a quit request after the first pet", true, false, true, false, true}}) {
    SCOPED_TRACE(c.what);
    Program first;
    first.load();
    first.tick(2);
    ASSERT_TRUE(first.platform.controlState(ControlId::Picture2).visible);
    if (c.okClicked) {
      first.form.Command5_Click();
      first.tick(3);
      ASSERT_TRUE(first.platform.controlState(ControlId::Picture1).visible);
    }
    if (c.minutePassed) {
      // Sixty seconds forward crosses a change of minute on the new-pet panel; with no pet the
      // minute step still writes no file.
      first.platform.advance(60000);
      first.tick();
      ASSERT_FALSE(first.dir.exists("zpdata.mrdt")) << "a file with no pets";
    }
    if (c.petCreated) {
      first.form.controlClicked(ControlId::Command1);
      first.tick();
      ASSERT_EQ(first.s.petCount, 1);
    }
    if (c.byEscape) {
      first.form.Form_KeyDown(27, 0);
    } else {
      // A quit request ends the program only on the following tick, while Escape ends it at once.
      first.form.requestQuit();
      first.tick();
    }
    ASSERT_TRUE(first.form.ended());
    EXPECT_EQ(first.dir.exists("zpdata.mrdt"), c.writes);
    EXPECT_TRUE(first.platform.problems().empty());

    // The next start sees the welcome again exactly when the first run wrote nothing.
    Program again;
    if (c.writes) again.dir.write("zpdata.mrdt", first.dir.read("zpdata.mrdt"));
    again.load();
    again.tick(2);
    EXPECT_EQ(again.platform.controlState(ControlId::Picture2).visible, !c.writes)
        << "the welcome again";
  }
}

TEST(StartUp, QuitRequestSavesThenEndsInAnyState) {
  // Three ticks leave the program on the splash and 400 leave it running; in both the quit request
  // saves the state before ending.
  for (int ticksBefore : {3, 400}) {  // splash, running
    Program p;
    p.dir.write("zpdata.mrdt", DataLines{}.bytes());
    p.load();
    p.tick(ticksBefore);
    // owaru is the quit request: only 1 ends the program, so 2 leaves it running.
    p.s.owaru = 2;  // any other value is ignored
    p.tick();
    EXPECT_FALSE(p.form.ended());
    int16_t state = p.s.runState;
    p.s.owaru = 1;
    p.tick();
    EXPECT_TRUE(p.form.ended());
    // The ending tick does nothing else, so the run state stays as it was taken just before.
    EXPECT_EQ(p.s.runState, state) << "nothing else of the tick runs";
    EXPECT_EQ(p.dir.read("zpdata.mrdt"), formatData(p.s));
  }
}

TEST(StartUp, QuitRequestBeforeTheFileIsLoadedKeepsTheUsersPets) {
  // Zero or one tick means the file is not loaded yet, so a quit request must leave its bytes as
  // they were.
  for (int ticksBefore : {0, 1}) {  // before the search, found but not loaded
    Program p;
    DataLines d;
    d.petCount = 1;
    d.slots[0] = test::pet(1, 10, 20);
    p.dir.write("zpdata.mrdt", d.bytes());
    p.load();
    p.tick(ticksBefore);
    p.s.owaru = 1;
    p.tick();
    EXPECT_TRUE(p.form.ended());
    EXPECT_EQ(p.dir.read("zpdata.mrdt"), d.bytes());
  }
}

TEST(StartUp, RateMeterCountsTicksPerClockSecond) {
  Program p;
  p.platform.setClock(H::localMs(2026, 12, 10, 9, 30, 0));
  // The first event has no earlier second to count, so frameRate starts at 1 and the current clock
  // second is stored.
  p.form.Fpss_Timer();
  EXPECT_EQ(p.s.frameRate, 1) << "the first event finds no second yet";
  EXPECT_EQ(p.s.fpsSecond, "09:30:00");
  for (int i = 0; i < 64; ++i) {
    // Events come at 16, 32, up to 1024 ms; the 63rd, at 1008, is the first in 09:30:01, and the
    // second just ended held 63 events (the one at 0 and 62 more up to 992).
    p.platform.advance(16);  // the 63rd event crosses 09:30:01
    p.form.Fpss_Timer();
  }
  EXPECT_EQ(p.s.frameRate, 63);
}

}  // namespace
}  // namespace pet

namespace pet {
namespace {

// Pets saved at growth stage 5 evolve once the program runs; those evolving together make one
// announcement that names each new species in slot order.
TEST(News, PetsEvolvingTogetherShareOneMessage) {
  struct Case {
    std::vector<int> grown;  // slots saved fully grown but still fluff-balls
    std::string shape;       // the message with the new names in place of %
  };
  for (const Case& c : {Case{{2}, "スロット2のペットが「%」に進化しました。"},
                        Case{{1, 3}, "スロット1が「%」に、スロット3が「%」に進化しました。"}}) {
    test::Program p;
    test::DataLines d;
    d.petCount = 3;
    for (int i = 0; i < 3; ++i) d.slots[size_t(i)] = test::pet(1, 100 + 200 * i, 300);
    for (int slot : c.grown) {
      d.slots[size_t(slot - 1)].growthStage = 5;
      d.slots[size_t(slot - 1)].mouseLevel = slot;
      d.slots[size_t(slot - 1)].zoom = 100 * slot;  // a larger pet shrinks for longer
    }
    p.dir.write("zpdata.mrdt", d.bytes());
    p.load();
    p.runUntilRunning();
    p.tick(60 * 12);  // countdown, shrink and regrow take about ten seconds
    std::string want = c.shape;
    for (int slot : c.grown) {
      EXPECT_NE(p.s.species[size_t(slot)], 0);
      // Each % is replaced, in turn, by the name of the species the slot became.
      want.replace(want.find('%'), 1, p.s.speciesName[size_t(slot)]);
    }
    EXPECT_EQ(p.platform.announcements(), std::vector<std::string>{want});
  }
}

}  // namespace
}  // namespace pet

namespace pet {
namespace {

TEST(Screen, TheOverlayFollowsAScreenChangeAndPetsComeBackInside) {
  test::Program p;
  test::DataLines d;
  d.petCount = 2;
  d.slots[0] = test::pet(1, 1850, 1000);
  d.slots[1] = test::pet(1, 100, 100);
  d.slots[0].speed = d.slots[1].speed = 30;
  p.dir.write("zpdata.mrdt", d.bytes());
  p.load();
  p.runUntilRunning();
  p.tick(10);

  // A screen of no size is ignored: the overlay keeps its 1920 width.
  p.platform.setScreenPixels(0, 0);  // reported for a moment while monitors change
  p.form.screenChanged();
  EXPECT_EQ(p.form.overlay().image().width(), 1920);

  p.platform.setScreenPixels(1280, 720);
  p.form.screenChanged();
  EXPECT_EQ(p.form.overlay().image().width(), 1280);
  EXPECT_EQ(p.form.overlay().image().height(), 720);
  // After a real change the overlay is resized and presented once, whole.
  EXPECT_EQ(p.platform.lastPresented(), (std::vector<Rect>{{0, 0, 1280, 720}}));
  p.tick(120);
  for (int slot : {1, 2}) {
    // Pets are 24 x 32 pixels at zoom 1, so after 120 ticks each lies wholly inside 1280 x 720.
    EXPECT_LE(p.s.posX[size_t(slot)], 1280 - 24) << slot;
    EXPECT_LE(p.s.posY[size_t(slot)], 720 - 32) << slot;
  }
  // The window is placed again in twips: 1280 x 720 times 15.
  EXPECT_EQ(p.platform.windowCalls().back(), "place 0 0 19200 10800");

  // A screen smaller than a pet: nothing breaks, the pet stays in reach.
  p.platform.setScreenPixels(16, 16);
  p.form.screenChanged();
  p.tick(120);
  // A pet wider than a 16 x 16 screen is pushed to x 0 or less but keeps part of itself on the
  // screen, so it can still be reached.
  EXPECT_LE(p.s.posX[1], 0);
  EXPECT_GT(p.s.posX[1] + 24, 0);
}

}  // namespace
}  // namespace pet

namespace pet {
namespace {

// Two monitors side by side, the primary (listed first) on the right and
// shorter, so the play area has a gap below it that no screen shows.
const std::vector<Rect> kTwoMonitors = {{1920, 0, 3200, 1024}, {0, 0, 1920, 1080}};

TEST(Screen, PetsInAGapBetweenMonitorsGoToTheNearestOne) {
  struct Case {
    const char* what;
    int16_t x, y;
    double zoom;
    std::vector<Rect> monitors;
    int16_t wantX, wantY;
  };
  // Worked cases for a 24 x 32 pet: below the primary's bottom at 1024, y becomes 1024 - 32 = 992;
  // right of the left monitor's edge at 1920, x becomes 1920 - 24 = 1896; at double size y becomes
  // 1024 - 64 = 960.
  const std::vector<Case> cases = {
      {"one screen", 5000, 5000, 1, {}, 5000, 5000},
      {"on the primary", 2500, 500, 1, kTwoMonitors, 2500, 500},
      {"across the seam", 1900, 700, 1, kTwoMonitors, 1900, 700},
      {"in the gap, nearest the primary above", 3000, 1040, 1, kTwoMonitors, 3000, 992},
      {"in the gap, nearest the left monitor", 1925, 1045, 1, kTwoMonitors, 1896, 1045},
      {"in the gap at double size", 3000, 1000, 2, kTwoMonitors, 3000, 960},
      {"a monitor smaller than the pet", 40, 40, 1, {{0, 0, 16, 16}}, 0, 0},
      {"a monitor of no size is no home",
       40,
       40,
       1,
       {{0, 0, 0, 0}, {100, 100, 200, 200}},
       100,
       100},
  };
  for (const Case& c : cases) {
    int16_t x = c.x, y = c.y;
    const bool moved = bringOntoAMonitor(x, y, c.zoom, c.monitors);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
    // The result reports a move exactly when either coordinate changed.
    EXPECT_EQ(moved, c.x != c.wantX || c.y != c.wantY) << c.what;
  }
}

TEST(Screen, OnEveryMonitorPanelsAndNewPetsAreOnThePrimaryAndWalkersStayShown) {
  test::Program p;
  p.platform.setScreenPixels(3200, 1080);
  p.platform.setMonitors(kTwoMonitors);
  p.load();
  p.tick(2);
  const auto& info = p.platform.controlState(ControlId::Picture2);
  ASSERT_TRUE(info.visible);
  // The welcome is centred on the primary: 1920 pixels in, then half of its 19200-twip width; its
  // top uses the primary's height of 1024 x 15 = 15360.
  EXPECT_EQ(info.left, 1920 * 15 + (19200 - 6135) / 2);
  EXPECT_EQ(info.top, (15360 - 5775) / 2);

  // Pets walking everywhere for a long while are never seen in the gap.
  test::DataLines d;
  d.petCount = 6;
  for (int i = 0; i < 6; ++i) {
    d.slots[size_t(i)] = test::pet(1, 300 + 550 * i, 1040);
    d.slots[size_t(i)].speed = 30;
  }
  test::Program q;
  q.platform.setScreenPixels(3200, 1080);
  q.platform.setMonitors(kTwoMonitors);
  q.dir.write("zpdata.mrdt", d.bytes());
  q.load();
  q.runUntilRunning();
  bool leftMonitorUsed = false, primaryUsed = false;
  for (int t = 0; t < 2000; t += 10) {
    q.tick(10);
    for (int slot = 1; slot <= 6; ++slot) {
      const double cx = q.s.posX[size_t(slot)] + 12, cy = q.s.posY[size_t(slot)] + 16;
      // The test looks at each pet's centre, 12 and 16 pixels in, and fails if it lies in the gap
      // right of 1920 and below 1024.
      ASSERT_FALSE(cx >= 1920 && cy >= 1024) << "slot " << slot << " tick " << t;
      (cx < 1920 ? leftMonitorUsed : primaryUsed) = true;
    }
  }
  // Both monitors must see pets, so the test does not pass simply because every pet was kept on
  // one of them.
  EXPECT_TRUE(leftMonitorUsed);
  EXPECT_TRUE(primaryUsed);
}

TEST(Screen, AnOpenPanelIsCentredOnTheNewScreen) {
  test::Program p;
  p.load();
  p.tick(2);  // the welcome, with the about picture inside it
  const auto& info = p.platform.controlState(ControlId::Picture2);
  const auto& about = p.platform.controlState(ControlId::Picture3);
  ASSERT_TRUE(info.visible);
  p.platform.setScreenPixels(1280, 720);
  p.form.screenChanged();
  // Opening the panel again is not needed: screenChanged alone centres the open welcome on 1280 x
  // 720, and the about picture moves with it.
  EXPECT_EQ(info.left, (19200 - 6135) / 2);
  EXPECT_EQ(info.top, (10800 - 5775) / 2);
  EXPECT_EQ(about.left, info.left + 360);
  EXPECT_EQ(about.top, info.top + 2280);
  // Made primary, a monitor on the right of another takes the panels along.
  p.platform.setScreenPixels(3200, 1080);
  p.platform.setMonitors(kTwoMonitors);
  p.form.screenChanged();
  EXPECT_EQ(info.left, 1920 * 15 + (19200 - 6135) / 2);
  EXPECT_EQ(about.left, info.left + 360);
}

TEST(Settings, ReadLenientlyAndWrittenBackTheSame) {
  // Spaces, CR line ends, comment lines and true are accepted; 1 then 0 for the same key, a value
  // with trailing words, or binary bytes read as false; an unknown key is skipped, and a last line
  // with no newline still counts.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"every-monitor=1\n", true},
      {"# deskpet settings\r\n  every-monitor = true \r\n", true},
      {"every-monitor=1\nevery-monitor=0\n", false},
      {"every-monitor=yes please\n", false},
      {std::string("\0\xff\xfe=\n=1\nevery-monitor", 17), false},
      {"unknown=7\nevery-monitor=1", true},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseSettings(text).everyMonitor, want) << text;
  // Every combination of the two settings written by settingsText reads back equal.
  for (bool every : {false, true})
    for (bool told : {false, true}) {
      const Settings s{every, told};
      EXPECT_EQ(parseSettings(settingsText(s)), s);
    }
  EXPECT_TRUE(parseSettings("shell-extension-told = 1\nevery-monitor=1").shellExtensionTold);
  // A value that is neither accepted form leaves the flag false.
  EXPECT_FALSE(parseSettings("shell-extension-told=maybe").shellExtensionTold);
}

}  // namespace
}  // namespace pet
