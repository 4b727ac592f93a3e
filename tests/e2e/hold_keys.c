/* Holds a key down through XTEST a number of times, as a user holds Space on a button, and can
 * stall the display during each hold by grabbing the X server, as a screenshot tool does. Used
 * by test_key_hold_stall.sh and test_key_hold_busy.sh.
 *
 *     hold_keys KEY COUNT HOLD_MS GRAB_AT_MS GRAB_MS GAP_MS
 *
 * KEY is a key name (XStringToKeysym: "space", "Return"); each of the COUNT holds keeps it
 * down for HOLD_MS milliseconds and then lets it go, GAP_MS milliseconds before the next. With
 * GRAB_MS above 0 the server is grabbed GRAB_AT_MS milliseconds into each hold, for GRAB_MS
 * milliseconds: no other client's request is carried out meanwhile (the program under test
 * stalls at its next round trip), while the server goes on repeating the held key and queueing
 * the repeats to the program, which then gets them in a burst.
 *
 * The server repeats a key held through XTEST as it repeats one held on a keyboard; the helper
 * checks first that repeating is on for the key and says at what delay and rate:
 *     repeat <delay ms> <interval ms>
 * Then one line per event, times in CLOCK_REALTIME seconds.nanoseconds like the line log:
 *     press <time>        just before the key's press was sent
 *     grab <time>         just after the server was grabbed
 *     ungrab <time>       just after it was let go
 *     release <time>      just before the key's release was sent (the real release)
 *     error <what>        and the status is not 0
 * A helper that fails lets the key and the server go first.
 */
#define _GNU_SOURCE
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static Display* g_display;
static KeyCode g_key;
static int g_down;
static int g_grabbed;

static void print_time(const char* what)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    printf("%s %lld.%09ld\n", what, (long long)ts.tv_sec, ts.tv_nsec);
}

static void let_go(void)
{
    if (g_grabbed)
        XUngrabServer(g_display);
    g_grabbed = 0;
    if (g_down)
        XTestFakeKeyEvent(g_display, g_key, False, CurrentTime);
    g_down = 0;
    XSync(g_display, False);
}

static void fail(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    printf("error ");
    vprintf(format, ap);
    printf("\n");
    va_end(ap);
    if (g_display)
        let_go();
    exit(1);
}

static int on_error(Display* display, XErrorEvent* error)
{
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    /* No requests from inside the handler: the server lets the key and the grab go with the
     * connection. */
    printf("error X error: %s (request %d)\n", text, error->request_code);
    exit(1);
}

static void sleep_ms(long ms)
{
    struct timespec ts = { ms / 1000, (ms % 1000) * 1000000L };
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc != 7) {
        fprintf(stderr, "usage: %s KEY COUNT HOLD_MS GRAB_AT_MS GRAB_MS GAP_MS\n", argv[0]);
        return 2;
    }
    const char* name = argv[1];
    int count = atoi(argv[2]);
    long hold = atol(argv[3]), grab_at = atol(argv[4]), grab = atol(argv[5]), gap = atol(argv[6]);
    if (count < 1 || hold < 1 || grab_at < 0 || grab < 0 || gap < 0 || (grab > 0 && grab_at + grab > hold))
        fail("bad arguments");

    g_display = XOpenDisplay(NULL);
    if (!g_display)
        fail("cannot open the display");
    XSetErrorHandler(on_error);
    int ev, er, major, minor;
    if (!XTestQueryExtension(g_display, &ev, &er, &major, &minor))
        fail("the display has no XTEST");
    KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol || !(g_key = XKeysymToKeycode(g_display, sym)))
        fail("no key %s", name);

    /* The key must repeat while held: repeating on for the whole keyboard and for this key. */
    XKeyboardState state;
    XGetKeyboardControl(g_display, &state);
    if (state.global_auto_repeat != AutoRepeatModeOn || !(state.auto_repeats[g_key / 8] & (1 << (g_key % 8))))
        fail("the server does not repeat key %s (%d)", name, g_key);
    unsigned delay = 0, interval = 0;
    if (!XkbGetAutoRepeatRate(g_display, XkbUseCoreKbd, &delay, &interval))
        fail("cannot read the repeat rate");
    printf("repeat %u %u\n", delay, interval);

    for (int i = 0; i < count; ++i) {
        print_time("press");
        XTestFakeKeyEvent(g_display, g_key, True, CurrentTime);
        g_down = 1;
        XSync(g_display, False);
        long held = 0;
        if (grab > 0) {
            sleep_ms(grab_at);
            XGrabServer(g_display);
            g_grabbed = 1;
            XSync(g_display, False);
            print_time("grab");
            sleep_ms(grab);
            XUngrabServer(g_display);
            g_grabbed = 0;
            XSync(g_display, False);
            print_time("ungrab");
            held = grab_at + grab;
        }
        sleep_ms(hold - held);
        print_time("release");
        XTestFakeKeyEvent(g_display, g_key, False, CurrentTime);
        g_down = 0;
        XSync(g_display, False);
        sleep_ms(gap);
    }
    XCloseDisplay(g_display);
    return 0;
}
