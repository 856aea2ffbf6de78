// From outside the program: the time from starting it to the first stave
// line on the X display. Forks and executes the command, then grabs the
// root window every millisecond or so until a row holds a run of at least
// MIN_RUN dark pixels (a stave line of the page; nothing else the program
// shows has one), and prints the milliseconds since the fork. The program is
// ended with SIGTERM. Built and run by bench/first_page.sh (and, with the
// program under callgrind, by bench/instructions.sh, which gives it more
// than the usual minute through PROBE_TIMEOUT_MS):
//     first_paint_probe MIN_RUN COMMAND [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static bool HasStaveLine(XImage* image, int minRun)
{
    for (int y = 0; y < image->height; ++y) {
        int run = 0;
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = image->bits_per_pixel == 32
                ? reinterpret_cast<const unsigned int*>(image->data + y * image->bytes_per_line)[x]
                : XGetPixel(image, x, y);
            const bool dark = ((p >> 16) & 0xff) < 96 && ((p >> 8) & 0xff) < 96 && (p & 0xff) < 96;
            run = dark ? run + 1 : 0;
            if (run >= minRun)
                return true;
        }
    }
    return false;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_paint_probe MIN_RUN COMMAND [ARGS...]\n");
        return 2;
    }
    const int minRun = std::atoi(argv[1]);
    const char* timeout = std::getenv("PROBE_TIMEOUT_MS");
    const double limit = timeout ? std::atof(timeout) : 60000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_paint_probe: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);

    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int result = 1;
    while (Now() - start < limit) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_paint_probe: the program ended before painting\n");
            return 1;
        }
        XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        const bool painted = image && HasStaveLine(image, minRun);
        if (image)
            XDestroyImage(image);
        if (painted) {
            std::printf("%.1f\n", Now() - start);
            result = 0;
            break;
        }
        usleep(1000);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
