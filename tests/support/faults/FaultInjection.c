/* A fault of the file system for the programs a test starts, preloaded (LD_PRELOAD): writes to
 * the files whose path holds a given text fail with an errno value, or stall until the process is
 * killed. Set in the environment:
 *
 *   HALL_FAULT          "ENOSPC" or "EDQUOT" (writes fail with it), "EACCES" or "EROFS" (making a
 *                       temporary file of such a name fails with it), "stall" (a write never
 *                       returns) or "kill" (the process is killed, SIGKILL, where it would write)
 *   HALL_FAULT_ON       "rename": the fault strikes renames onto a file of such a name instead
 *                       (the rename fails with the errno value, stalls or is where it is killed)
 *   HALL_FAULT_PATH     the text a file's path must hold
 *   HALL_FAULT_PROGRAM  the program's file name the fault is for (others run untouched); any when unset
 *   HALL_FAULT_ONCE     a file whose removal the fault takes: it strikes once, in one process
 *   HALL_FAULT_STALLED  a file that gets the process id of a write that stalls
 *
 * What is caught: write, fwrite, mkostemp and rename, as the programs call them (writes the C
 * library makes on its own, a stream's flush on close among them, are not).
 *
 * A test program may also link this file itself and set the fault from code (FaultInjection.h):
 * the fault is then for the test's own process. */
#define _GNU_SOURCE
#include "FaultInjection.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void*, size_t);
static size_t (*real_fwrite)(const void*, size_t, size_t, FILE*);
static int (*real_mkostemp)(char*, int);
static int (*real_rename)(const char*, const char*);
/* Set once by the constructor, or by HallFaultArm under g_lock while other threads may write. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static atomic_int g_active; /* the fault is for this program (read first, without the lock) */
static int g_error; /* the errno value of the fault; 0 for a stall */
/* What the fault strikes: a file's writes, its making or a rename onto it. */
enum { kOnWrite, kOnMake, kOnRename };
static int g_on;
static int g_kill; /* the fault kills the process */
static const char* g_path;
static char g_armedPath[4096];
static int g_struck; /* how many times it struck */

/* The errno value a fault's name stands for; -1 for an unknown name. */
static int ErrorOf(const char* fault)
{
    static const struct {
        const char* name;
        int error;
    } kErrors[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EACCES", EACCES},
                   {"EROFS", EROFS},   {"stall", 0},       {"kill", 0}};
    for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i)
        if (strcmp(fault, kErrors[i].name) == 0)
            return kErrors[i].error;
    return -1;
}

__attribute__((constructor)) static void Init(void)
{
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    real_fwrite = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    real_mkostemp = (int (*)(char*, int))dlsym(RTLD_NEXT, "mkostemp");
    real_rename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const char* fault = getenv("HALL_FAULT");
    g_path = getenv("HALL_FAULT_PATH");
    if (!fault || !g_path || !*g_path)
        return;
    const int error = ErrorOf(fault);
    int known = error >= 0;
    g_error = known ? error : 0;
    const char* program = getenv("HALL_FAULT_PROGRAM");
    if (known && program) {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = 0;
        const char* name = strrchr(exe, '/');
        known = strcmp(name ? name + 1 : exe, program) == 0;
    }
    const char* on = getenv("HALL_FAULT_ON");
    g_kill = strcmp(fault, "kill") == 0;
    g_on = on && strcmp(on, "rename") == 0 ? kOnRename : g_error == EACCES || g_error == EROFS ? kOnMake : kOnWrite;
    atomic_store(&g_active, known);
}

/* Whether the fault strikes a file of the path now (taking its one strike when it has one) for
 * what is done to it (kOnWrite, kOnMake, kOnRename). *error gets the fault's errno value. */
static int Strikes(const char* path, int done, int* error)
{
    if (!path || !atomic_load(&g_active))
        return 0;
    pthread_mutex_lock(&g_lock);
    int strikes = atomic_load(&g_active) && g_on == done && strstr(path, g_path) != NULL;
    if (strikes) {
        const char* once = getenv("HALL_FAULT_ONCE");
        strikes = !once || unlink(once) == 0;
        g_struck += strikes;
        *error = g_error;
    }
    pthread_mutex_unlock(&g_lock);
    return strikes;
}

static int StrikesFd(int fd, int* error)
{
    if (fd < 0 || !atomic_load(&g_active))
        return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    return Strikes(path, kOnWrite, error);
}

/* The fault itself: errno set for a failure, or the calling thread held until the process ends. */
static void Strike(int error)
{
    if (g_kill)
        raise(SIGKILL);
    if (error != 0) {
        errno = error;
        return;
    }
    const char* stalled = getenv("HALL_FAULT_STALLED");
    if (stalled) {
        char pid[32];
        const int length = snprintf(pid, sizeof pid, "%d\n", (int)getpid());
        const int fd = open(stalled, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            real_write(fd, pid, (size_t)length);
            close(fd);
        }
    }
    for (;;)
        pause();
}

ssize_t write(int fd, const void* data, size_t size)
{
    int error;
    if (StrikesFd(fd, &error)) {
        Strike(error);
        return -1;
    }
    return real_write(fd, data, size);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    int error;
    if (size != 0 && count != 0 && StrikesFd(fileno(stream), &error)) {
        Strike(error);
        return 0;
    }
    return real_fwrite(data, size, count, stream);
}

int mkostemp(char* name, int flags)
{
    int error;
    if (Strikes(name, kOnMake, &error)) {
        Strike(error);
        return -1;
    }
    return real_mkostemp(name, flags);
}

int rename(const char* from, const char* to)
{
    int error;
    if (Strikes(to, kOnRename, &error)) {
        Strike(error);
        return -1;
    }
    return real_rename(from, to);
}

int HallFaultArm(const char* fault, const char* path)
{
    const int error = ErrorOf(fault);
    if (error < 0 || !path || !*path || strlen(path) >= sizeof g_armedPath)
        return -1;
    pthread_mutex_lock(&g_lock);
    strcpy(g_armedPath, path);
    g_path = g_armedPath;
    g_error = error;
    g_kill = strcmp(fault, "kill") == 0;
    g_on = error == EACCES || error == EROFS ? kOnMake : kOnWrite;
    g_struck = 0;
    atomic_store(&g_active, 1);
    pthread_mutex_unlock(&g_lock);
    return 0;
}

void HallFaultDisarm(void)
{
    pthread_mutex_lock(&g_lock);
    atomic_store(&g_active, 0);
    pthread_mutex_unlock(&g_lock);
}

int HallFaultStruck(void)
{
    pthread_mutex_lock(&g_lock);
    const int struck = g_struck;
    pthread_mutex_unlock(&g_lock);
    return struck;
}
