/*
 * xdnd_drop: drops files onto whatever X window lies under a root
 * position, the way a Linux file manager does it (XDND, text/uri-list).
 *
 *   xdnd_drop [--timeout-ms N] [--files-from FILE] X Y [PATH...]
 *
 * FILE holds one path per line. Exit status:
 *   0  the target accepted the drop and reported it finished
 *   2  the target refused the drop (XdndStatus without the accept bit)
 *   3  no XDND-aware window under the point
 *   4  the target did not answer in time
 *   1  usage, file or X errors
 * One summary line goes to stdout either way.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>

enum { EXIT_ACCEPTED = 0, EXIT_FAILURE_ = 1, EXIT_REFUSED = 2, EXIT_NO_TARGET = 3, EXIT_TIMEOUT = 4 };

/* The newest protocol version this source speaks. */
#define OUR_XDND_VERSION 5

struct atoms {
    Atom aware, proxy, selection, enter, position, status, leave, drop, finished, action_copy,
        type_list, uri_list, targets, stamp_probe;
};

struct buffer {
    char *data;
    size_t len, cap;
};

static int x_error_seen;

static int record_x_error(Display *dpy, XErrorEvent *ev)
{
    (void)dpy;
    (void)ev;
    /* A target that vanishes mid-drag yields BadWindow; the waits notice. */
    x_error_seen = 1;
    return 0;
}

static void append(struct buffer *b, const char *s, size_t n)
{
    if (b->len + n + 1 > b->cap) {
        size_t cap = b->cap ? b->cap : 256;
        while (cap < b->len + n + 1) cap *= 2;
        b->data = realloc(b->data, cap);
        if (!b->data) {
            perror("realloc");
            exit(EXIT_FAILURE_);
        }
        b->cap = cap;
    }
    memcpy(b->data + b->len, s, n);
    b->len += n;
    b->data[b->len] = '\0';
}

/* RFC 3986 unreserved characters and the path separator stay as they are;
 * every other byte of the UTF-8 path is percent-encoded. */
static void append_file_uri(struct buffer *b, const char *path)
{
    static const char hex[] = "0123456789ABCDEF";
    append(b, "file://", 7);
    for (const unsigned char *p = (const unsigned char *)path; *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            append(b, (const char *)p, 1);
        } else {
            char esc[3] = {'%', hex[c >> 4], hex[c & 15]};
            append(b, esc, 3);
        }
    }
    append(b, "\r\n", 2);
}

static int read_paths_file(const char *file, struct buffer *uris, int *count)
{
    FILE *f = fopen(file, "r");
    if (!f) {
        perror(file);
        return 0;
    }
    char *line = NULL;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&line, &cap, f)) > 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        if (n == 0) continue;
        append_file_uri(uris, line);
        ++*count;
    }
    free(line);
    fclose(f);
    return 1;
}

static double now_ms(void)
{
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0;
}

/* Waits until `deadline` (ms) for the next event; 0 on time-out. */
static int next_event(Display *dpy, XEvent *ev, double deadline)
{
    for (;;) {
        if (XPending(dpy)) {
            XNextEvent(dpy, ev);
            return 1;
        }
        double left = deadline - now_ms();
        if (left <= 0) return 0;
        int fd = ConnectionNumber(dpy);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval tv = {(long)(left / 1000), (long)((long long)left % 1000) * 1000};
        int r = select(fd + 1, &fds, NULL, NULL, &tv);
        if (r < 0 && errno != EINTR) return 0;
    }
}

static long property_long(Display *dpy, Window w, Atom prop, int *found)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    long value = 0;
    *found = 0;
    if (XGetWindowProperty(dpy, w, prop, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) == Success &&
        data && n >= 1 && format == 32) {
        value = ((long *)data)[0];
        *found = 1;
    }
    if (data) XFree(data);
    return value;
}

/* Walks down from the root along the windows that contain the point and
 * returns the first one that carries XdndAware, with its version. */
static Window find_target(Display *dpy, const struct atoms *a, int x, int y, int *version)
{
    Window root = DefaultRootWindow(dpy);
    Window w = root;
    for (int depth = 0; depth < 64; ++depth) {
        int found;
        long v = property_long(dpy, w, a->aware, &found);
        if (found && w != root) {
            *version = (int)v;
            return w;
        }
        int cx, cy;
        Window child = None;
        if (!XTranslateCoordinates(dpy, root, w, x, y, &cx, &cy, &child) || child == None) break;
        w = child;
    }
    return None;
}

static void send_client_message(Display *dpy, Window to, Atom type, long l0, long l1, long l2, long l3,
                                long l4)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, to, False, NoEventMask, &ev);
    XFlush(dpy);
}

/* Hands the uri-list to whoever converts XdndSelection. */
static void answer_selection_request(Display *dpy, const struct atoms *a, const XSelectionRequestEvent *req,
                                     const struct buffer *uris)
{
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = req->requestor;
    reply.xselection.selection = req->selection;
    reply.xselection.target = req->target;
    reply.xselection.time = req->time;
    /* Obsolete requestors pass no property and mean the target's name. */
    Atom property = req->property != None ? req->property : req->target;
    reply.xselection.property = None;

    if (req->selection == a->selection && req->target == a->uri_list) {
        XChangeProperty(dpy, req->requestor, property, a->uri_list, 8, PropModeReplace,
                        (const unsigned char *)uris->data, (int)uris->len);
        reply.xselection.property = property;
    } else if (req->selection == a->selection && req->target == a->targets) {
        Atom list[] = {a->targets, a->uri_list};
        XChangeProperty(dpy, req->requestor, property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)list, 2);
        reply.xselection.property = property;
    }
    XSendEvent(dpy, req->requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

/* A server timestamp: what a real drag would take from the button event. */
static Time server_time(Display *dpy, Window w, const struct atoms *a)
{
    XSelectInput(dpy, w, PropertyChangeMask);
    unsigned char byte = 0;
    XChangeProperty(dpy, w, a->stamp_probe, XA_INTEGER, 8, PropModeReplace, &byte, 1);
    XFlush(dpy);
    XEvent ev;
    double deadline = now_ms() + 2000;
    while (next_event(dpy, &ev, deadline)) {
        if (ev.type == PropertyNotify && ev.xproperty.window == w) return ev.xproperty.time;
    }
    return CurrentTime;
}

static void usage(void)
{
    fprintf(stderr, "usage: xdnd_drop [--timeout-ms N] [--files-from FILE] X Y [PATH...]\n");
    exit(EXIT_FAILURE_);
}

int main(int argc, char **argv)
{
    int timeout_ms = 5000;
    const char *files_from = NULL;
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--timeout-ms") == 0 && i + 1 < argc) {
            timeout_ms = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--files-from") == 0 && i + 1 < argc) {
            files_from = argv[++i];
        } else {
            usage();
        }
    }
    if (argc - i < 2) usage();
    int x = atoi(argv[i]), y = atoi(argv[i + 1]);
    i += 2;

    struct buffer uris = {0};
    int count = 0;
    if (files_from && !read_paths_file(files_from, &uris, &count)) return EXIT_FAILURE_;
    for (; i < argc; ++i, ++count) append_file_uri(&uris, argv[i]);
    if (count == 0) usage();

    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xdnd_drop: cannot open display\n");
        return EXIT_FAILURE_;
    }
    XSetErrorHandler(record_x_error);

    struct atoms a;
    a.aware = XInternAtom(dpy, "XdndAware", False);
    a.proxy = XInternAtom(dpy, "XdndProxy", False);
    a.selection = XInternAtom(dpy, "XdndSelection", False);
    a.enter = XInternAtom(dpy, "XdndEnter", False);
    a.position = XInternAtom(dpy, "XdndPosition", False);
    a.status = XInternAtom(dpy, "XdndStatus", False);
    a.leave = XInternAtom(dpy, "XdndLeave", False);
    a.drop = XInternAtom(dpy, "XdndDrop", False);
    a.finished = XInternAtom(dpy, "XdndFinished", False);
    a.action_copy = XInternAtom(dpy, "XdndActionCopy", False);
    a.type_list = XInternAtom(dpy, "XdndTypeList", False);
    a.uri_list = XInternAtom(dpy, "text/uri-list", False);
    a.targets = XInternAtom(dpy, "TARGETS", False);
    a.stamp_probe = XInternAtom(dpy, "_XDND_DROP_STAMP", False);

    Window source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(dpy, source, a.type_list, XA_ATOM, 32, PropModeReplace, (unsigned char *)&a.uri_list, 1);
    Time stamp = server_time(dpy, source, &a);
    XSetSelectionOwner(dpy, a.selection, source, stamp);
    if (XGetSelectionOwner(dpy, a.selection) != source) {
        fprintf(stderr, "xdnd_drop: could not own XdndSelection\n");
        return EXIT_FAILURE_;
    }

    int target_version = 0;
    Window target = find_target(dpy, &a, x, y, &target_version);
    if (target == None) {
        printf("result=no-target x=%d y=%d\n", x, y);
        return EXIT_NO_TARGET;
    }
    int version = target_version < OUR_XDND_VERSION ? target_version : OUR_XDND_VERSION;
    if (version < 3) {
        printf("result=no-target target=0x%lx version=%d (too old)\n", target, target_version);
        return EXIT_NO_TARGET;
    }

    /* Messages go to the proxy when the target names one. */
    int has_proxy;
    Window deliver_to = (Window)property_long(dpy, target, a.proxy, &has_proxy);
    if (!has_proxy) deliver_to = target;

    send_client_message(dpy, deliver_to, a.enter, (long)source, (long)version << 24, (long)a.uri_list, 0, 0);
    send_client_message(dpy, deliver_to, a.position, (long)source, 0, ((long)x << 16) | (y & 0xFFFF), (long)stamp,
                        (long)a.action_copy);

    int accepted = -1;
    long action = None;
    int finished = 0;
    int dropped = 0;
    double deadline = now_ms() + timeout_ms;
    XEvent ev;
    while (!finished && next_event(dpy, &ev, deadline)) {
        if (ev.type == SelectionRequest) {
            answer_selection_request(dpy, &a, &ev.xselectionrequest, &uris);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == a.status && !dropped) {
            if ((Window)ev.xclient.data.l[0] != target) continue;
            accepted = (int)(ev.xclient.data.l[1] & 1);
            action = ev.xclient.data.l[4];
            if (!accepted) break;
            send_client_message(dpy, deliver_to, a.drop, (long)source, 0, (long)stamp, 0, 0);
            dropped = 1;
            deadline = now_ms() + timeout_ms;
        } else if (ev.type == ClientMessage && ev.xclient.message_type == a.finished && dropped) {
            finished = 1;
        }
    }

    char *action_name = action != None ? XGetAtomName(dpy, (Atom)action) : NULL;
    int status;
    if (accepted == 0) {
        send_client_message(dpy, deliver_to, a.leave, (long)source, 0, 0, 0, 0);
        printf("result=refused target=0x%lx version=%d files=%d\n", target, version, count);
        status = EXIT_REFUSED;
    } else if (accepted < 0) {
        send_client_message(dpy, deliver_to, a.leave, (long)source, 0, 0, 0, 0);
        printf("result=timeout stage=status target=0x%lx version=%d files=%d\n", target, version, count);
        status = EXIT_TIMEOUT;
    } else if (!finished) {
        printf("result=timeout stage=finished target=0x%lx version=%d files=%d\n", target, version, count);
        status = EXIT_TIMEOUT;
    } else {
        printf("result=accepted target=0x%lx version=%d files=%d action=%s\n", target, version, count,
               action_name ? action_name : "none");
        status = EXIT_ACCEPTED;
    }
    if (x_error_seen) fprintf(stderr, "xdnd_drop: X errors were reported during the drag\n");
    if (action_name) XFree(action_name);
    XSetSelectionOwner(dpy, a.selection, None, CurrentTime);
    XDestroyWindow(dpy, source);
    XCloseDisplay(dpy);
    free(uris.data);
    return status;
}
