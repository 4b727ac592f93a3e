/* A stand-in for serial port 1, preloaded into the program under test.
 *
 * Every open of "/dev/ttyS0", and of the path named by $FAKE_TTY_PORT (a bell port chosen by a
 * test, never a real device), is answered with the slave side of a pseudo-terminal, so the
 * termios calls of the serial library succeed and nothing ever reaches the real device. The
 * pseudo-terminal is made at the first open and kept for the next ones, as a device is there
 * before it is opened: making one costs the kernel some 0.3 ms, which the timing of the line's
 * edges would otherwise count as the program's.
 * A pseudo-terminal has no modem control lines, so RTS and DTR are kept here: TIOCMGET,
 * TIOCMSET, TIOCMBIS and TIOCMBIC on such a descriptor work on that record, and every change
 * is written to the file named by $FAKE_TTY_LOG, one line per event:
 *
 *     <seconds.nanoseconds, CLOCK_REALTIME> open fd=<n>
 *     <time> lines rts=<0|1> dtr=<0|1>
 *     <time> close fd=<n> rts=<0|1> dtr=<0|1>
 *
 * A port starts with both lines cleared and, like a serial port, set to hang up on close (HUPCL),
 * unless $FAKE_TTY_NO_HUPCL is set: then like a port set with `stty -hupcl`, whose lines a
 * process that dies leaves as they were. If no pseudo-terminal can be had, the open fails
 * (EIO); it never falls through to the real device. The open line also names the
 * pseudo-terminal (" pty=/dev/pts/<n>"), so that a test can look at it from outside.
 *
 * $FAKE_TTY_MODE, read at every call, makes the port misbehave; every attempt is still logged:
 *
 *     missing   every open fails with ENOENT: <time> open-failed errno=ENOENT
 *     busy      every open fails with EBUSY:  <time> open-failed errno=EBUSY
 *     fail      the open succeeds, but every modem-line request fails with EIO and changes
 *               nothing: <time> lines-failed op=<get|set|bis|bic>[ rts=<0|1> dtr=<0|1>]
 *               (the bits the request named; none for get)
 *
 * It also stands in for the kernel's word on the clock (adjtimex): synchronised, unless
 * $FAKE_CLOCK_SYNC is "no". A request to set anything is refused (EPERM): the machine's clock is
 * never touched.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timex.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static const char kPort[] = "/dev/ttyS0";

enum Mode { kWorking, kMissing, kBusy, kFailing };

static enum Mode mode(void)
{
    const char* m = getenv("FAKE_TTY_MODE");
    if (!m)
        return kWorking;
    if (strcmp(m, "missing") == 0)
        return kMissing;
    if (strcmp(m, "busy") == 0)
        return kBusy;
    if (strcmp(m, "fail") == 0)
        return kFailing;
    return kWorking;
}

enum { kSlots = 16 };
static struct {
    int fd;     /* slave side handed to the program, -1 when free */
    int master; /* kept open so reads on the slave do not fail, and the port kept for the next open */
    int bits;   /* TIOCM_RTS | TIOCM_DTR as set by the program */
    char name[64]; /* the slave's path */
} g_ports[kSlots] = { [0 ... kSlots - 1] = { -1, -1, 0, "" } };

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*close_fn)(int);
typedef int (*ioctl_fn)(int, unsigned long, ...);

static void* next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        static const char msg[] = "fake_tty: a libc function is missing\n";
        (void)!write(2, msg, sizeof msg - 1);
        abort();
    }
    return f;
}

static int real_open(const char* path, int flags, mode_t mode)
{
    static open_fn f;
    if (!f)
        f = (open_fn)next("open");
    return f(path, flags, mode);
}

static int real_close(int fd)
{
    static close_fn f;
    if (!f)
        f = (close_fn)next("close");
    return f(fd);
}

/* Async-signal-safe enough: the program's last-resort line guard may close the port from a
 * signal handler. Only write(), clock_gettime() and fixed buffers are used. */
static void put_num(char** p, unsigned long long v, int width)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width)
        tmp[n++] = '0';
    while (n)
        *(*p)++ = tmp[--n];
}

static void put_str(char** p, const char* s)
{
    while (*s)
        *(*p)++ = *s++;
}

static void log_event_extra(const char* what, int fd, int withFd, int bits, int withBits, const char* extra)
{
    const char* path = getenv("FAKE_TTY_LOG");
    if (!path || !*path)
        return;
    char line[160];
    char* p = line;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    put_num(&p, (unsigned long long)ts.tv_sec, 1);
    *p++ = '.';
    put_num(&p, (unsigned long long)ts.tv_nsec, 9);
    *p++ = ' ';
    put_str(&p, what);
    if (withFd) {
        put_str(&p, " fd=");
        put_num(&p, (unsigned long long)fd, 1);
    }
    if (withBits) {
        put_str(&p, (bits & TIOCM_RTS) ? " rts=1" : " rts=0");
        put_str(&p, (bits & TIOCM_DTR) ? " dtr=1" : " dtr=0");
    }
    if (extra && strlen(extra) < 64)
        put_str(&p, extra);
    *p++ = '\n';
    int out = real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    (void)!write(out, line, (size_t)(p - line));
    real_close(out);
}

static void log_event(const char* what, int fd, int withFd, int bits, int withBits)
{
    log_event_extra(what, fd, withFd, bits, withBits, NULL);
}

static int slot_of(int fd)
{
    if (fd < 0)
        return -1;
    for (int i = 0; i < kSlots; ++i)
        if (g_ports[i].fd == fd)
            return i;
    return -1;
}

static int is_port(int dirfd, const char* path)
{
    (void)dirfd; /* the port is always named by its absolute path */
    if (!path)
        return 0;
    const char* chosen = getenv("FAKE_TTY_PORT");
    return strcmp(path, kPort) == 0 || (chosen && *chosen && strcmp(path, chosen) == 0);
}

static int open_standin(int flags)
{
    switch (mode()) {
    case kMissing:
        log_event_extra("open-failed", 0, 0, 0, 0, " errno=ENOENT");
        errno = ENOENT;
        return -1;
    case kBusy:
        log_event_extra("open-failed", 0, 0, 0, 0, " errno=EBUSY");
        errno = EBUSY;
        return -1;
    default:
        break;
    }
    /* A free port, one made before first. */
    int slot = -1;
    for (int i = 0; i < kSlots; ++i)
        if (g_ports[i].fd < 0 && (slot < 0 || (g_ports[slot].master < 0 && g_ports[i].master >= 0)))
            slot = i;
    if (slot < 0) {
        errno = EBUSY;
        return -1;
    }
    if (g_ports[slot].master < 0) {
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0
            || ptsname_r(master, g_ports[slot].name, sizeof g_ports[slot].name) != 0) {
            if (master >= 0)
                real_close(master);
            errno = EIO;
            return -1;
        }
        g_ports[slot].master = master;
    }
    const char* name = g_ports[slot].name;
    int keep = flags & (O_NONBLOCK | O_CLOEXEC | O_ACCMODE);
    int fd = real_open(name, keep | O_NOCTTY, 0);
    if (fd < 0) {
        errno = EIO;
        return -1;
    }
    /* A serial port comes up set to hang up (drop RTS and DTR) on its last close; a
     * pseudo-terminal does not. Start like the real device, so that what the program leaves
     * set can be read from outside. */
    struct termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        if (getenv("FAKE_TTY_NO_HUPCL"))
            tio.c_cflag &= ~(tcflag_t)HUPCL;
        else
            tio.c_cflag |= HUPCL;
        (void)tcsetattr(fd, TCSANOW, &tio);
    }
    g_ports[slot].fd = fd;
    g_ports[slot].bits = 0;
    char extra[72] = " pty=";
    if (strlen(name) < sizeof extra - 6)
        strcat(extra, name);
    else
        extra[0] = '\0';
    log_event_extra("open", fd, 1, 0, 0, extra);
    return fd;
}

static mode_t mode_arg(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    if (is_port(AT_FDCWD, path))
        return open_standin(flags);
    return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    if (is_port(AT_FDCWD, path))
        return open_standin(flags);
    static open_fn f;
    if (!f)
        f = (open_fn)next("open64");
    return f(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    if (is_port(dirfd, path))
        return open_standin(flags);
    static openat_fn f;
    if (!f)
        f = (openat_fn)next("openat");
    return f(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    if (is_port(dirfd, path))
        return open_standin(flags);
    static openat_fn f;
    if (!f)
        f = (openat_fn)next("openat64");
    return f(dirfd, path, flags, mode);
}

/* The fortified variants that _FORTIFY_SOURCE builds call. */
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int dirfd, const char* path, int flags) { return openat(dirfd, path, flags); }
int __openat64_2(int dirfd, const char* path, int flags) { return openat64(dirfd, path, flags); }

int close(int fd)
{
    int slot = slot_of(fd);
    if (slot >= 0) {
        log_event("close", fd, 1, g_ports[slot].bits, 1);
        g_ports[slot].fd = -1; /* the pseudo-terminal is kept for the next open */
    }
    return real_close(fd);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);

    int slot = slot_of(fd);
    if (slot >= 0) {
        const int lines = TIOCM_RTS | TIOCM_DTR;
        int before = g_ports[slot].bits;
        int* value = (int*)arg;
        if (mode() == kFailing) {
            const char* op = request == TIOCMGET ? " op=get"
                : request == TIOCMSET            ? " op=set"
                : request == TIOCMBIS            ? " op=bis"
                : request == TIOCMBIC            ? " op=bic"
                                                 : NULL;
            if (op) {
                char extra[32] = "";
                strcat(extra, op);
                if (request != TIOCMGET) {
                    strcat(extra, (*value & TIOCM_RTS) ? " rts=1" : " rts=0");
                    strcat(extra, (*value & TIOCM_DTR) ? " dtr=1" : " dtr=0");
                }
                log_event_extra("lines-failed", fd, 0, 0, 0, extra);
                errno = EIO;
                return -1;
            }
        }
        switch (request) {
        case TIOCMGET:
            /* Carrier and the other inputs: none; the outputs as last set. */
            *value = before;
            return 0;
        case TIOCMSET:
            g_ports[slot].bits = *value & lines;
            break;
        case TIOCMBIS:
            g_ports[slot].bits = before | (*value & lines);
            break;
        case TIOCMBIC:
            g_ports[slot].bits = before & ~(*value & lines);
            break;
        default:
            goto pass;
        }
        if (g_ports[slot].bits != before)
            log_event("lines", fd, 0, g_ports[slot].bits, 1);
        return 0;
    }
pass:;
    static ioctl_fn f;
    if (!f)
        f = (ioctl_fn)next("ioctl");
    return f(fd, request, arg);
}

int adjtimex(struct timex* buf)
{
    if (buf->modes != 0) {
        errno = EPERM;
        return -1;
    }
    const char* sync = getenv("FAKE_CLOCK_SYNC");
    const int synchronised = !(sync && strcmp(sync, "no") == 0);
    memset(buf, 0, sizeof *buf);
    buf->maxerror = synchronised ? 1000 : 16000000;
    buf->esterror = synchronised ? 100 : 16000000;
    buf->status = synchronised ? 0 : STA_UNSYNC;
    buf->tick = 10000;
    return synchronised ? TIME_OK : TIME_ERROR;
}
