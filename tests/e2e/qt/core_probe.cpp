// Tells the desktop end-to-end tests where the core puts its panels, by
// running the same core on the headless platform. Prints one JSON object.
// usage: deskpet-core-probe [WIDTH HEIGHT]  (the play area in pixels; 1920x1080)
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/datafile.h"
#include "platform/headless/headless_platform.h"
#include "shell/form2.h"

namespace {

using pet::ControlId;

// One run of the core on the headless platform in a temporary directory of its own. Members are
// built in declaration order: `dir` exists before `platform` is built on it, and `form` binds to
// the platform after that.
struct Program {
  std::string dir;
  pet::HeadlessPlatform platform;
  pet::Form2 form{platform};

  // With `withPet`, a data file holding one pet is written before Form_Load, so the core finds it
  // at start. Without it the directory is empty and no data file is found.
  Program(bool withPet, int width, int height) : dir(makeDir()), platform(dir) {
    platform.setScreenPixels(width, height);
    // A fixed clock makes every run see the same time, whenever the probe itself runs.
    platform.setClock(pet::HeadlessPlatform::localMs(2026, 12, 10, 9, 30, 0));
    if (withPet) {
      pet::State s;
      s.petCount = 1;
      s.growthPeriod[1] = 1;
      s.posX[1] = 100;
      s.posY[1] = 100;
      s.zoom[1] = 100;
      s.speed[1] = 5;
      s.createdOn[1] = "2026/01/01";
      platform.writeFileAtomic(pet::kDataFileName, pet::formatData(s));
    }
    form.Form_Load();
  }
  ~Program() { std::filesystem::remove_all(dir); }
  static std::string makeDir() {
    std::string t = (std::filesystem::temp_directory_path() / "deskpet-probe-XXXXXX").string();
    return ::mkdtemp(t.data());
  }
  // Each tick moves the clock 16 ms and then runs the two timers in the order Form2 expects. It
  // stops early once the form has ended, because every entry point then does nothing.
  void tick(int n) {
    for (int i = 0; i < n && !form.ended(); ++i) {
      platform.advance(16);
      form.Fpss_Timer();
      form.Timer1_Timer();
    }
  }
  // The 2000-tick bound ends the loop even if the core never reaches the running state; three more
  // ticks follow either way.
  void runUntilRunning() {
    for (int i = 0; i < 2000 && form.state().runState != pet::run::kRunning; ++i) tick(1);
    tick(3);
  }
  // The window-level panels showing, with their places in twips.
  std::string panels() const {
    std::string out = "[";
    for (const auto& c : pet::kControls) {
      // Controls whose parent is Count sit on the window itself. Only their place is read from the
      // platform; their size is the table's.
      if (c.parent != ControlId::Count) continue;
      const auto& st = platform.controlState(c.id);
      if (!st.visible) continue;
      if (out.size() > 1) out += ",";
      out += "{\"name\":\"" + std::string(c.name) + "\",\"left\":" + std::to_string(st.left) +
             ",\"top\":" + std::to_string(st.top) + ",\"width\":" + std::to_string(c.width) +
             ",\"height\":" + std::to_string(c.height) + "}";
    }
    return out + "]";
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly two arguments gives the default size.
  const int width = argc == 3 ? std::atoi(argv[1]) : 1920;
  const int height = argc == 3 ? std::atoi(argv[2]) : 1080;
  std::string slotList, info, welcome, afterWelcome;
  {
    // Each case gets a fresh Program in its own block, so its destructor removes its directory
    // before the next case starts.
    Program p(true, width, height);
    p.runUntilRunning();
    p.form.requestPanel(pet::kSlotListRequest);
    p.tick(5);
    slotList = p.panels();
  }
  {
    Program p(true, width, height);
    p.runUntilRunning();
    p.form.requestPanel(pet::kInformationRequest);
    p.tick(5);
    info = p.panels();
  }
  {
    Program p(false, width, height);
    p.tick(5);
    welcome = p.panels();
    // The welcome's OK, clicked directly; what shows five ticks later is recorded as
    // `afterWelcome`.
    p.form.controlClicked(ControlId::Command5);
    p.tick(5);
    afterWelcome = p.panels();
  }
  std::printf("{\"slotList\":%s,\"info\":%s,\"welcome\":%s,\"afterWelcome\":%s}\n",
              slotList.c_str(), info.c_str(), welcome.c_str(), afterWelcome.c_str());
  return 0;
}
