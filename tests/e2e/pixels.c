/* Prints the colours of points of a window, so that a test can tell where a part of the window
 * that has no window of its own (a sliding panel) stands.
 *
 *     pixels WINDOW X Y [X Y ...]
 *
 * X, Y are relative to the window's top-left corner. Prints one line with one RRGGBB (hex) per
 * point; the status is not 0 when the window cannot be read (gone, hidden, point outside).
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int on_error(Display* display, XErrorEvent* error)
{
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "pixels: X error: %s (request %d)\n", text, error->request_code);
    exit(1);
}

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2) {
        fprintf(stderr, "usage: %s WINDOW X Y [X Y ...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "pixels: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(on_error);
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        fprintf(stderr, "pixels: the window is not on screen\n");
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        int x = atoi(argv[i]), y = atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
            fprintf(stderr, "pixels: %d,%d is outside the window (%d x %d)\n", x, y, attributes.width,
                    attributes.height);
            return 1;
        }
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            fprintf(stderr, "pixels: could not read %d,%d\n", x, y);
            return 1;
        }
        XColor colour;
        colour.pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        XQueryColor(display, attributes.colormap, &colour);
        printf("%s%02x%02x%02x", i > 2 ? " " : "", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
    }
    printf("\n");
    XCloseDisplay(display);
    return 0;
}
