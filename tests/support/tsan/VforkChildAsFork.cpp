// Linked into every program of the ThreadSanitizer build (CMakeLists.txt, QUARNEL_TSAN), never into
// another build.
//
// Qt's QProcess starts its child as vfork() does: clone() with CLONE_VM | CLONE_VFORK, a child that
// shares the parent's memory (and its thread-local storage) until it calls execve. The
// ThreadSanitizer runtime of GCC 12 intercepts clone() and runs its after-fork code in that child,
// as if the child had memory of its own: the code marks the process as one forked from many
// threads and tells the calling thread to ignore every memory access, every synchronisation and
// every report. With CLONE_VM that state is the parent's. So after the first program started by a
// QProcess, the thread that started it (the window's) was checked no more, and the next thread the
// process started ended it ("starting new threads after multi-threaded fork is not supported").
//
// Here such a clone becomes the fork that the runtime's code expects, as the runtime makes vfork()
// a fork: the child gets a copy of the memory, the parent still waits until the child has called
// execve or exited (CLONE_VFORK stays), and what the child tells the parent goes through its pipe
// as before. Any other clone (a thread, a child with memory of its own) is passed on unchanged.

#include <dlfcn.h>
#include <errno.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    // The three optional arguments, as glibc reads them when the flags ask for them.
    va_list more;
    va_start(more, arg);
    pid_t *parentTid = va_arg(more, pid_t *);
    void *tls = va_arg(more, void *);
    pid_t *childTid = va_arg(more, pid_t *);
    va_end(more);

    // The next clone() after this program's own: the runtime's interceptor, which calls glibc's.
    using Clone = int (*)(int (*)(void *), void *, int, void *, pid_t *, void *, pid_t *);
    static const Clone next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
