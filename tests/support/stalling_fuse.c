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

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>
#include <fuse_lowlevel.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

static char source[PATH_MAX];

static const char* real(const char* path, char* out)
{
    snprintf(out, PATH_MAX, "%s%s", source, strcmp(path, "/") == 0 ? "" : path);
    return out;
}

static int result(int code)
{
    return code < 0 ? -errno : 0;
}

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
    snprintf(release, sizeof release, "%s/.release", source);
    snprintf(stalled, sizeof stalled, "%s/.stalled", source);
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
    char p[PATH_MAX];
    if (named(path, "stall-attr"))
        return stall();
    return result(fi ? fstat((int)fi->fh, st) : lstat(real(path, p), st));
}

static int fs_readlink(const char* path, char* buf, size_t size)
{
    char p[PATH_MAX];
    ssize_t n = readlink(real(path, p), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t filler, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    char p[PATH_MAX];
    DIR* dir = opendir(real(path, p));
    if (!dir)
        return -errno;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        if (filler(buf, e->d_name, NULL, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int fs_mkdir(const char* path, mode_t mode)
{
    char p[PATH_MAX];
    return result(mkdir(real(path, p), mode));
}

static int fs_unlink(const char* path)
{
    char p[PATH_MAX];
    return result(unlink(real(path, p)));
}

static int fs_rmdir(const char* path)
{
    char p[PATH_MAX];
    return result(rmdir(real(path, p)));
}

static int fs_rename(const char* from, const char* to, unsigned int flags)
{
    char a[PATH_MAX];
    char b[PATH_MAX];
    return result(renameat2(AT_FDCWD, real(from, a), AT_FDCWD, real(to, b), flags));
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return result(fi ? ftruncate((int)fi->fh, size) : truncate(real(path, p), size));
}

static int fs_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    if (fi)
        return result(futimens((int)fi->fh, tv));
    return result(utimensat(AT_FDCWD, real(path, p), tv, AT_SYMLINK_NOFOLLOW));
}

static int fs_open(const char* path, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    int fd = open(real(path, p), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    fi->direct_io = named(path, "stall-read");
    return 0;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    int fd = open(real(path, p), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    if (named(path, "stall-read") && offset + (off_t)size > 128 * 1024)
        return stall();
    ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_write(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_statfs(const char* path, struct statvfs* st)
{
    char p[PATH_MAX];
    return result(statvfs(real(path, p), st));
}

static int fs_release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readlink = fs_readlink,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .rename = fs_rename,
    .truncate = fs_truncate,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .statfs = fs_statfs,
    .release = fs_release,
    .readdir = fs_readdir,
    .init = fs_init,
    .create = fs_create,
    .utimens = fs_utimens,
};

int main(int argc, char** argv)
{
    if (argc != 3 || !realpath(argv[1], source))
        return 2;
    char* args[] = {argv[0], "-f", "-o", "fsname=stalling,subtype=stalling", argv[2], NULL};
    return fuse_main(5, args, &operations, NULL);
}
