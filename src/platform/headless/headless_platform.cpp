/*
 * Implements the platform for tests and the replay tool without a window: the clock is a
 * millisecond count set from outside, window calls are kept as strings and controls as recorded
 * states, and random numbers come from a queue first, then from a generator seeded by the seed
 * base and the clock. Files go through the POSIX helpers in the working directory unless writes
 * are set to fail. Presented overlays are copied into a screen image that tests read back.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/posix/files.h"

namespace pet {

using namespace std::chrono;

// Each control starts from its kControls entry; scroll bars then take range, value and steps from
// kScrollSpecs on top of that.
HeadlessPlatform::HeadlessPlatform(std::string workDir) : dir_(std::move(workDir)) {
  for (const auto& c : kControls) {
    auto& st = controls_[size_t(c.id)];
    st.visible = c.visibleAtStart;
    st.left = c.left;
    st.top = c.top;
    st.caption = c.caption;
  }
  for (const auto& sc : kScrollSpecs) {
    auto& st = controls_[size_t(sc.id)];
    st.min = sc.min, st.max = sc.max, st.value = sc.value;
    st.smallChange = sc.smallChange, st.largeChange = sc.largeChange;
  }
}

// The date and time are counted as if they were UTC, matching clockMs_, so now() reads them back
// unchanged: 1970-01-02 00:00:01 gives 86400000 + 1000 = 87400000.
int64_t HeadlessPlatform::localMs(int year, int month, int day, int hour, int minute, int second) {
  auto days = sys_days{std::chrono::year{year} / month / day};
  return duration_cast<milliseconds>(days.time_since_epoch()).count() +
         ((hour * 60LL + minute) * 60LL + second) * 1000LL;
}

// Flooring to whole days keeps a negative clock in the right day: -1 ms is 1969-12-31, with rest
// 86399999, which is 23:59:59.999.
LocalTime HeadlessPlatform::now() {
  auto ms = milliseconds{clockMs_};
  auto days = floor<std::chrono::days>(ms);
  year_month_day ymd{sys_days{days}};
  int64_t rest = (ms - days).count();
  LocalTime t;
  t.year = int(ymd.year());
  t.month = int(unsigned(ymd.month()));
  t.day = int(unsigned(ymd.day()));
  t.hour = int(rest / 3600000);
  t.minute = int(rest / 60000 % 60);
  t.second = int(rest / 1000 % 60);
  t.millisecond = int(rest % 1000);
  return t;
}

std::string HeadlessPlatform::shortDate() {
  LocalTime t = now();
  char b[16];
  std::snprintf(b, sizeof b, "%04d/%02d/%02d", t.year, t.month, t.day);
  return b;
}

void HeadlessPlatform::seedRandom(double secondsSinceMidnight) {
  // Same clock and same seed give the same pets' walks.
  rng_.seed(seedBase_ * 1000003ULL +
            static_cast<uint64_t>(std::llround(secondsSinceMidnight * 1000)));
}

// Queued values are served once each, in order, and never cleared. After them, the top 53 bits of
// a 64-bit draw, scaled by 2^-53, give a double in [0, 1).
double HeadlessPlatform::random() {
  if (nextQueued_ < queued_.size()) return queued_[nextQueued_++];
  return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

void HeadlessPlatform::setKeyPreview(bool on) {
  windowCalls_.push_back(on ? "keyPreview on" : "keyPreview off");
}
void HeadlessPlatform::setBackgroundColour(uint32_t rgb) {
  windowCalls_.push_back("background " + std::to_string(rgb));
}
void HeadlessPlatform::placeWindow(int32_t l, int32_t t, int32_t w, int32_t h) {
  windowCalls_.push_back("place " + std::to_string(l) + " " + std::to_string(t) + " " +
                         std::to_string(w) + " " + std::to_string(h));
}
void HeadlessPlatform::setColourKey(uint32_t rgb) {
  windowCalls_.push_back("colourKey " + std::to_string(rgb));
}
void HeadlessPlatform::makeTopmostAndShow() {
  windowCalls_.push_back("topmost");
}

bool HeadlessPlatform::fileExists(const std::string& name) {
  return posix::fileExists(dir_, name);
}
std::optional<std::string> HeadlessPlatform::readFile(const std::string& name) {
  return posix::readFile(dir_, name);
}
bool HeadlessPlatform::writeFileAtomic(const std::string& name, std::string_view bytes) {
  // While writes fail, nothing touches the disk and the old file stays, as a failed write must
  // leave it.
  if (writesFail_) return false;
  return posix::writeFileAtomic(dir_, name, bytes);
}
bool HeadlessPlatform::writeCopy(const std::string& original, const std::string& copyName,
                                 std::string_view bytes) {
  if (writesFail_) return false;
  return posix::writeCopy(dir_, original, copyName, bytes);
}

void HeadlessPlatform::setScrollRange(ControlId id, int16_t min, int16_t max) {
  auto& st = ctl(id);
  st.min = min;
  st.max = max;
  // A value outside the new range moves into it, as a real scroll bar's does.
  setScrollValue(id, st.value);
}
// A max below min is raised to min so that clamp gets a valid range. The change callback runs only
// when the clamped value differs from the stored one.
void HeadlessPlatform::setScrollValue(ControlId id, int16_t value) {
  auto& st = ctl(id);
  value = std::clamp(value, st.min, std::max(st.min, st.max));
  if (value == st.value) return;
  st.value = value;
  if (scrollChange_) scrollChange_(id);
}

void HeadlessPlatform::drawText(Image& image, int32_t x, int32_t y, double points, uint32_t rgb,
                                std::string_view text) {
  // A stand-in face: one filled box a character, half as wide as high for
  // single-byte characters, square for the others, one pixel apart.
  const int32_t h = std::max<int32_t>(1, int32_t(std::lround(points * 96.0 / 72.0)));
  // Height comes from points at 96 pixels an inch: 12 points gives 16 pixels, and single-byte
  // boxes are 8 wide. The lead byte gives the UTF-8 length, and spaces advance without drawing.
  // Each box ends one pixel short of the next one's start.
  int32_t cx = x;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    int32_t w = len == 1 ? std::max(1, h / 2) : h;
    if (c != ' ') image.fill(Rect{cx, y, cx + w - 1, y + h}, rgb);
    cx += w;
    i += len;
  }
}

// When the size differs, the whole overlay is copied; otherwise only the changed rectangles are
// copied, row by row, each clipped to the image.
void HeadlessPlatform::presentOverlay(const Image& overlay, const std::vector<Rect>& changed) {
  lastPresented_ = changed;
  if (screen_.width() != overlay.width() || screen_.height() != overlay.height()) {
    screen_ = overlay;
  } else {
    for (const Rect& r : changed) {
      const Rect c = clipTo(r, overlay.width(), overlay.height());
      for (int32_t y = c.top; y < c.bottom; ++y)
        std::copy(overlay.row(y) + c.left, overlay.row(y) + c.right, screen_.row(y) + c.left);
    }
  }
  ++presentCount_;
}

}  // namespace pet
