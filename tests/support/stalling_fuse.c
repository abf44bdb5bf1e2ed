/* A small FUSE file system that stalls as a network file system does when
 * its server stops answering: it passes one folder through, and
 *   - a name holding "stall-attr" stalls when it is looked up or its
 *     attributes are asked for,
 *   - a name holding "stall-read" stalls every read past its first
 *     128 KiB (read directly, never from the page cache, so a reader
 *     waits in the kernel for the answer, as over NFS or sshfs),
 * until a file named ".release" stands in the source folder (then the
 * stalled calls fail with EIO) or the daemon is ended. Each stalled call
 * leaves a file named ".stalled" there.
 *
 *     stalling_fuse SOURCE MOUNTPOINT
 *
 * Runs in the foreground, one thread per request, until it is unmounted
 * or ended. */

#define _GNU_SOURCE

#include "passthrough_fuse.h"

#include <fuse_lowlevel.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int named(const char* path, const char* mark)
{
    const char* last = strrchr(path, '/');
    return strstr(last ? last + 1 : path, mark) != NULL;
}

/* Waits until released or ended; then the call fails. A file named
 * ".stalled" in the source folder says a call has stalled. */
static int stall(void)
{
    char release[PATH_MAX];
    char stalled[PATH_MAX];
    snprintf(release, sizeof release, "%s/.release", passthrough_source);
    snprintf(stalled, sizeof stalled, "%s/.stalled", passthrough_source);
    int marker = open(stalled, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0)
        close(marker);
    struct fuse_context* context = fuse_get_context();
    struct fuse_session* session = context && context->fuse ? fuse_get_session(context->fuse) : NULL;
    while (access(release, F_OK) != 0 && !(session && fuse_session_exited(session)))
        usleep(20000);
    return -EIO;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->hard_remove = 1;
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    if (named(path, "stall-attr"))
        return stall();
    return passthrough_getattr(path, st, fi);
}

static int fs_open(const char* path, struct fuse_file_info* fi)
{
    int code = passthrough_open(path, fi);
    if (code == 0)
        fi->direct_io = named(path, "stall-read");
    return code;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    if (named(path, "stall-read") && offset + (off_t)size > 128 * 1024)
        return stall();
    return passthrough_read(path, buf, size, offset, fi);
}

int main(int argc, char** argv)
{
    struct fuse_operations operations;
    passthrough_operations(&operations);
    operations.init = fs_init;
    operations.getattr = fs_getattr;
    operations.open = fs_open;
    operations.read = fs_read;
    return passthrough_main(argc, argv, "stalling", 0, &operations);
}
