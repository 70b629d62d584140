#pragma once
// Texts cross into Windows as UTF-16 and come back as UTF-8; the program's
// Mincho face for controls and for text printed into images.
#include <windows.h>

#include <string>
#include <string_view>

namespace pet::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// Pixels high of a face of `points` at 96 pixels an inch.
int fontPixels(double points);

// The Mincho face `pixels` high (cell height), Shift-JIS character set, so
// Japanese shows whatever the system's locale. Never anti-aliased when
// `aliased`: edge pixels would blend with the colour key. Cached for the
// process's life.
HFONT minchoFont(int pixels, bool aliased);

// Draws `text` in `font` within `room`, left-aligned and centred on the
// line; a text wider than `room` is drawn condensed to fit, as far as it
// stays readable.
void drawFitted(HDC dc, HFONT font, RECT room, std::wstring_view text);

// Pixels high of a line of `font` on the control `window`.
int lineHeight(HWND window, HFONT font);

}  // namespace pet::win32
