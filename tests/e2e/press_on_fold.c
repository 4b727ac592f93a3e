/* Presses the mouse on a point of a window just as the window starts to fold away, holds it,
 * and lets it go at a given time once the window is gone. Used by test_hold_release.sh.
 *
 *     press_on_fold WINDOW FULL_HEIGHT X Y RELEASE_AT WAIT_SECONDS
 *
 * WINDOW is the X window id; FULL_HEIGHT its height at full size; X, Y the point to press,
 * relative to the window's top-left corner; RELEASE_AT the CLOCK_REALTIME second (a decimal
 * number) at which to release; WAIT_SECONDS how long to wait for the fold-away to start.
 *
 * The fold-away moves the window a step every frame, so a press sent by a script after it has
 * looked at the window would land wherever the window has moved to meanwhile. Here the press
 * is sent the moment the window is seen shrinking from full height, with the server grabbed:
 * no other client's request (the program's next step included) is carried out between reading
 * the window's geometry and the press, so the press lands exactly where it was aimed.
 *
 * Prints one line per event, times in CLOCK_REALTIME seconds.nanoseconds like the line log:
 *     ready <time> <x> <y> <width> <height>          listening; the window's geometry
 *     configure <time> <x> <y> <width> <height>      every change of the window's geometry
 *     press <time> <root x> <root y> <x> <y> <width> <height>
 *                                                    the press, the window's geometry at it
 *     unmap <time>                                   the window was hidden
 *     release <time>                                 the mouse button was let go
 *     error <what>                                   and the status is not 0
 * The release comes at RELEASE_AT, but never before the window is gone; a helper that fails
 * after its press still lets the button go.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static Display* g_display;
static int g_pressed;

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void print_time(const char* what)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    printf("%s %lld.%09ld", what, (long long)ts.tv_sec, ts.tv_nsec);
}

static void release(void)
{
    if (!g_pressed)
        return;
    XTestFakeButtonEvent(g_display, 1, False, CurrentTime);
    XSync(g_display, False);
    g_pressed = 0;
    print_time("release");
    printf("\n");
}

static void fail(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    printf("error ");
    vprintf(format, ap);
    printf("\n");
    va_end(ap);
    if (g_display) {
        XUngrabServer(g_display);
        release();
    }
    exit(1);
}

/* Waits for the next event until the CLOCK_REALTIME second `deadline`; 0 when it passed. */
static int next_event(XEvent* event, double deadline)
{
    while (!XPending(g_display)) {
        double left = deadline - now();
        if (left <= 0)
            return 0;
        struct pollfd pfd = { ConnectionNumber(g_display), POLLIN, 0 };
        int ms = left > 1000 ? 1000000 : (int)(left * 1000) + 1;
        if (poll(&pfd, 1, ms) < 0 && errno != EINTR)
            fail("poll: errno %d", errno);
    }
    XNextEvent(g_display, event);
    return 1;
}

static int on_error(Display* display, XErrorEvent* error)
{
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    /* No more requests from inside the error handler: the server ends the grab with the
     * connection, and the display goes with the test. */
    printf("error X error: %s (request %d)\n", text, error->request_code);
    exit(1);
}

/* The window's geometry in root coordinates (window manager or not). */
static void geometry(Window window, int* x, int* y, int* w, int* h)
{
    Window root, child;
    int gx, gy;
    unsigned width, height, border, depth;
    if (!XGetGeometry(g_display, window, &root, &gx, &gy, &width, &height, &border, &depth))
        fail("the window is gone");
    if (!XTranslateCoordinates(g_display, window, root, 0, 0, x, y, &child))
        fail("the window is on another screen");
    *w = (int)width;
    *h = (int)height;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc != 7) {
        fprintf(stderr, "usage: %s WINDOW FULL_HEIGHT X Y RELEASE_AT WAIT_SECONDS\n", argv[0]);
        return 2;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    int full = atoi(argv[2]), px = atoi(argv[3]), py = atoi(argv[4]);
    double release_at = atof(argv[5]), wait = atof(argv[6]);

    g_display = XOpenDisplay(NULL);
    if (!g_display)
        fail("cannot open the display");
    XSetErrorHandler(on_error);
    int ev, er, major, minor;
    if (!XTestQueryExtension(g_display, &ev, &er, &major, &minor))
        fail("the display has no XTEST");

    XSelectInput(g_display, window, StructureNotifyMask);
    XSync(g_display, False);
    int x, y, w, h;
    geometry(window, &x, &y, &w, &h);
    print_time("ready");
    printf(" %d %d %d %d\n", x, y, w, h);

    /* The first step of the fold-away: the window shrinks from its full height. */
    int last = h;
    double deadline = now() + wait;
    for (;;) {
        XEvent event;
        if (!next_event(&event, deadline))
            fail("no fold-away from the full height %d within %g s; last height %d", full, wait, last);
        if (event.type == UnmapNotify)
            fail("the window was hidden before it was seen folding away from full height");
        if (event.type != ConfigureNotify)
            continue;
        XConfigureEvent* c = &event.xconfigure;
        print_time("configure");
        printf(" %d %d %d %d\n", c->x, c->y, c->width, c->height);
        if (last == full && c->height < full)
            break;
        last = c->height;
    }

    /* Where the window is now, and the press there, with no other client in between. */
    XGrabServer(g_display);
    geometry(window, &x, &y, &w, &h);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(g_display, window, &attributes) || attributes.map_state != IsViewable)
        fail("the window is not on screen at the press");
    if (px >= w || py >= h)
        fail("the point %d,%d is outside the window (%d x %d) at the press", px, py, w, h);
    double pressed = now();
    XTestFakeMotionEvent(g_display, -1, x + px, y + py, CurrentTime);
    XTestFakeButtonEvent(g_display, 1, True, CurrentTime);
    g_pressed = 1;
    /* The server handles fake input within the request: by now the press has gone out. */
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(g_display, DefaultRootWindow(g_display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    XUngrabServer(g_display);
    XFlush(g_display);
    printf("press %.9f %d %d %d %d %d %d\n", pressed, x + px, y + py, x, y, w, h);
    if (!(mask & Button1Mask) || rx != x + px || ry != y + py)
        fail("the pointer is at %d,%d with buttons 0x%x after the press at %d,%d", rx, ry, mask, x + px, y + py);
    if (child == None)
        fail("the press at %d,%d is over no window", rx, ry);

    /* Held until the window is gone, and until the release time. */
    deadline = now() + 30;
    for (;;) {
        XEvent event;
        if (!next_event(&event, deadline))
            fail("the window was not hidden within 30 s of the press");
        if (event.type == ConfigureNotify) {
            XConfigureEvent* c = &event.xconfigure;
            print_time("configure");
            printf(" %d %d %d %d\n", c->x, c->y, c->width, c->height);
        } else if (event.type == UnmapNotify) {
            print_time("unmap");
            printf("\n");
            break;
        } else if (event.type == DestroyNotify) {
            fail("the window was destroyed, not hidden");
        }
    }
    struct timespec until = { (time_t)release_at, (long)((release_at - (double)(time_t)release_at) * 1e9) };
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, NULL) == EINTR) {
    }
    release();
    XCloseDisplay(g_display);
    return 0;
}
