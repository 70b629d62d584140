/*
 * Converts text between UTF-8 and UTF-16, turns points into pixels, and picks the Mincho face GDI
 * really has, trying each name in turn and caching the result per size and aliasing. drawFitted
 * and lineHeight select a font into a device context only for the call and restore the previous
 * one before returning.
 */
#include "platform/win32/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace pet::win32 {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call, given no buffer, returns the number of UTF-16 units needed; the second fills
  // exactly that many.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

int fontPixels(double points) {
  // At 96 pixels an inch, 9 points gives 9 × 96 / 72 = 12 pixels; the floor of 1 keeps tiny sizes
  // usable.
  return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}

namespace {

HFONT create(const wchar_t* face, int pixels, bool aliased) {
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     aliased ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY, FIXED_PITCH | FF_ROMAN,
                     face);
}

// True when the system gave the face asked for (or a replacement it maps
// that name to), not some other face it substitutes.
bool matches(HFONT font, const wchar_t* face) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  SelectObject(dc, old);
  DeleteDC(dc);
  return lstrcmpiW(got, face) == 0;
}

}  // namespace

HFONT minchoFont(int pixels, bool aliased) {
  static std::map<std::pair<int, bool>, HFONT> cache;
  const auto key = std::make_pair(pixels, aliased);
  // Handles are never deleted, so a cached font stays valid for every later caller.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  static const wchar_t* const faces[] = {L"ＭＳ 明朝", L"MS Mincho", L"IPAMincho", L"IPA明朝"};
  HFONT chosen = nullptr;
  for (const wchar_t* face : faces) {
    HFONT f = create(face, pixels, aliased);
    // GDI returns a font even for a missing name, so only the reported face proves the name was
    // found.
    if (f && matches(f, face)) {
      chosen = f;
      break;
    }
    if (f) DeleteObject(f);
  }
  // No name matched: the first is used anyway, leaving the substitution to GDI.
  if (!chosen) chosen = create(faces[0], pixels, aliased);
  cache.emplace(key, chosen);
  return chosen;
}

void drawFitted(HDC dc, HFONT font, RECT room, std::wstring_view text) {
  HGDIOBJ prev = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  const LONG width = room.right - room.left;
  HFONT narrow = nullptr;
  constexpr LONG kNarrowest = 60;  // percent: narrower is no longer read at a glance
  if (width > 0 && size.cx > width) {
    LOGFONTW lf{};
    TEXTMETRICW tm{};
    GetObjectW(font, sizeof lf, &lf);
    GetTextMetricsW(dc, &tm);
    // With an average width of 8, a room of 150 and text 200 wide, 75% gives 6; text 300 wide
    // gives 50%, raised to 60%, giving 4.
    lf.lfWidth =
        std::max(1L, tm.tmAveCharWidth * std::max(kNarrowest, width * 100 / size.cx) / 100);
    narrow = CreateFontIndirectW(&lf);
    if (narrow) SelectObject(dc, narrow);
  }
  DrawTextW(dc, text.data(), int(text.size()), &room,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The narrow font is deselected before it is deleted, as a selected font must not be.
  SelectObject(dc, prev);
  if (narrow) DeleteObject(narrow);
}

int lineHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ prev = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, prev);
  ReleaseDC(window, dc);
  return int(tm.tmHeight);
}

}  // namespace pet::win32
