/* Prints how many pixels of the mouse pointer the X server shows at the
 * moment are visible (not fully transparent): 0 when no pointer shows. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "pointer: cannot open the display\n");
    return 2;
  }
  XFixesCursorImage *image = XFixesGetCursorImage(display);
  if (!image) {
    fprintf(stderr, "pointer: the X server does not tell its pointer\n");
    return 2;
  }
  int visible = 0;
  for (int i = 0; i < image->width * image->height; i++)
    if (image->pixels[i] >> 24) visible++;
  printf("%d\n", visible);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
