/* Loaded before the library by the python checks that need a fixed day: the
 * wall clock reads the seconds in TAVRINEL_TEST_NOW while it is set, for the
 * library and for python itself alike. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

int clock_gettime(clockid_t id, struct timespec* ts) {
    static int (*real)(clockid_t, struct timespec*);
    const char* now = id == CLOCK_REALTIME ? getenv("TAVRINEL_TEST_NOW") : NULL;
    if (now != NULL && *now != '\0') {
        ts->tv_sec = (time_t)strtoll(now, NULL, 10);
        ts->tv_nsec = 0;
        return 0;
    }
    if (real == NULL) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    return real(id, ts);
}
