// Run under Wine by the Windows suite: the information panel's history list
// as the Windows program builds it, filled with every species at the largest
// count, each line drawn as the list draws it (its parent's WM_DRAWITEM) into
// a bitmap. Every line must show whole: its ink ends before the right edge,
// and the list has no sideways scroll bar. Prints the figures; exit status 1
// when a line is cut off.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/numbers.h"
#include "platform/win32/win32_platform.h"
#include "sim/pet_kinds.h"

namespace {

HWND findList(HWND parent) {
  HWND found = nullptr;
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM out) -> BOOL {
        wchar_t cls[32];
        GetClassNameW(h, cls, 32);
        if (lstrcmpiW(cls, L"ListBox") != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The rightmost dark column of a line drawn into a white bitmap of the line's
// size, or -1.
int drawnRight(HWND list, int item, const RECT& line) {
  const int w = line.right - line.left, h = line.bottom - line.top;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ prev = SelectObject(dc, bmp);
  DRAWITEMSTRUCT d{ODT_LISTBOX, UINT(GetDlgCtrlID(list)), UINT(item), ODA_DRAWENTIRE, 0, list,
                   dc,          RECT{0, 0, w, h},         0};
  SendMessageW(GetParent(list), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
  GdiFlush();
  int right = -1;
  const auto* px = static_cast<const DWORD*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const DWORD c = px[y * w + x];
      if (((c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff)) / 3 < 128)
        right = std::max(right, x);
    }
  SelectObject(dc, prev);
  DeleteObject(bmp);
  DeleteDC(dc);
  return right;
}

}  // namespace

int main() {
  pet::win32::Win32Platform platform(GetModuleHandleW(nullptr));
  HWND list = findList(platform.window());
  if (!list) {
    std::printf("no list box\n");
    return 1;
  }
  platform.showControl(pet::ControlId::Picture2, true);
  platform.listClear(pet::ControlId::List1);
  for (int k = 1; k < pet::kSpeciesCount; ++k)
    platform.listAdd(pet::ControlId::List1, std::string(pet::kSpecies[size_t(k)].name) + "：" +
                                                pet::numberText(32767) + "回");
  const bool sideways = GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL;
  int cut = 0, narrowest = 1 << 30, widest = -1, width = 0;
  const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    width = r.right - r.left;
    const int right = drawnRight(list, i, r);
    narrowest = std::min(narrowest, right);
    widest = std::max(widest, right);
    if (right >= width - 1 || right < width / 2) ++cut;
  }
  std::printf(
      "%d lines in a line %d px wide: ink ends at %d to %d px; %d cut off or missing; "
      "sideways scroll bar: %s\n",
      count, width, narrowest, widest, cut, sideways ? "yes" : "no");
  return cut == 0 && !sideways && count == pet::kSpeciesCount - 1 ? 0 : 1;
}
