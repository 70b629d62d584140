// A pointer and keyboard for the sway end-to-end tests, driven by lines on
// standard input as kwin_pointer.c is: "move X Y" (the output's pixels,
// fractions allowed), "down BUTTON", "up BUTTON", "wheel VALUE", "keydown CODE",
// "keyup CODE" (Linux input codes). It speaks wlroots' virtual pointer and
// virtual keyboard protocols and answers each line with "ok" once the
// compositor has taken it. usage: wlr_pointer WIDTH HEIGHT (the output's size)
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "virtual-keyboard-client-protocol.h"
#include "wlr-virtual-pointer-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* pointers;
static struct zwp_virtual_keyboard_manager_v1* keyboards;
static struct wl_seat* seat;

// The keys the tests press, and nothing else: a keyboard needs a keymap.
static const char keymap[] =
    "xkb_keymap {\n"
    "xkb_keycodes \"e2e\" { minimum = 8; maximum = 255; <ESC> = 9; <RTRN> = 36;"
    " <UP> = 111; <DOWN> = 116; <AC01> = 38; };\n"
    "xkb_types \"e2e\" { type \"ONE_LEVEL\" { modifiers = none; map[none] = Level1;"
    " level_name[Level1] = \"Any\"; }; };\n"
    "xkb_compatibility \"e2e\" { };\n"
    "xkb_symbols \"e2e\" { key <ESC> { [ Escape ] }; key <RTRN> { [ Return ] };"
    " key <UP> { [ Up ] }; key <DOWN> { [ Down ] }; key <AC01> { [ a ] }; };\n"
    "};\n";

static void global(void* data, struct wl_registry* r, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data, (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    pointers = wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    keyboards = wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
    seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
}
static void global_remove(void* data, struct wl_registry* r, uint32_t name) {
  (void)data, (void)r, (void)name;
}
static const struct wl_registry_listener listener = {global, global_remove};

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const unsigned width = (unsigned)atoi(argv[1]), height = (unsigned)atoi(argv[2]);
  struct wl_display* d = wl_display_connect(NULL);
  if (!d) return 1;
  wl_registry_add_listener(wl_display_get_registry(d), &listener, NULL);
  wl_display_roundtrip(d);
  if (!pointers || !keyboards || !seat) {
    fprintf(stderr, "wlr_pointer: no virtual pointer, virtual keyboard or seat\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* p =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers, seat);
  struct zwp_virtual_keyboard_v1* k =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, keymap, sizeof keymap) != (ssize_t)sizeof keymap) return 1;
  zwp_virtual_keyboard_v1_keymap(k, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof keymap);
  close(fd);
  wl_display_roundtrip(d);
  setvbuf(stdout, NULL, _IOLBF, 0);
  char line[64], cmd[16];
  double fx = 0, fy = 0;
  uint32_t t = 1;
  while (fgets(line, sizeof line, stdin)) {
    const int n = sscanf(line, "%15s %lf %lf", cmd, &fx, &fy);
    if (n < 1) continue;
    const int x = (int)fx;
    t += 10;
    // Absolute places are fractions of the output: its pixels times 16.
    if (strcmp(cmd, "move") == 0 && n == 3)
      zwlr_virtual_pointer_v1_motion_absolute(p, t, (uint32_t)(fx * 16), (uint32_t)(fy * 16),
                                              width * 16, height * 16);
    else if (strcmp(cmd, "down") == 0 && n == 2)
      zwlr_virtual_pointer_v1_button(p, t, (uint32_t)x, WL_POINTER_BUTTON_STATE_PRESSED);
    else if (strcmp(cmd, "up") == 0 && n == 2)
      zwlr_virtual_pointer_v1_button(p, t, (uint32_t)x, WL_POINTER_BUTTON_STATE_RELEASED);
    else if (strcmp(cmd, "wheel") == 0 && n == 2)
      zwlr_virtual_pointer_v1_axis(p, t, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(x));
    else if (strcmp(cmd, "keydown") == 0 && n == 2)
      zwp_virtual_keyboard_v1_key(k, t, (uint32_t)x, WL_KEYBOARD_KEY_STATE_PRESSED);
    else if (strcmp(cmd, "keyup") == 0 && n == 2)
      zwp_virtual_keyboard_v1_key(k, t, (uint32_t)x, WL_KEYBOARD_KEY_STATE_RELEASED);
    if (strcmp(cmd, "move") == 0 || strcmp(cmd, "down") == 0 || strcmp(cmd, "up") == 0 ||
        strcmp(cmd, "wheel") == 0)
      zwlr_virtual_pointer_v1_frame(p);
    wl_display_roundtrip(d);
    printf("ok\n");
  }
  return 0;
}
