/* A small FUSE file system for the identity tests: it passes one folder
 * through as sshfs passes a remote one, and gives what sshfs gives. Its
 * inode numbers are the node ids libfuse hands the kernel (no use_ino),
 * so an item gets another number once the kernel has forgotten it; and
 * it reports each item's change time as its modification time, which any
 * program can set back.
 *
 *     renumbering_fuse SOURCE MOUNTPOINT
 *
 * Runs in the foreground and single-threaded until it is unmounted or
 * ended. */

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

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

/* The path below the source folder; the FUSE path always starts with "/". */
static const char* real(const char* path, char* out)
{
    snprintf(out, PATH_MAX, "%s%s", source, strcmp(path, "/") == 0 ? "" : path);
    return out;
}

static int result(int code)
{
    return code < 0 ? -errno : 0;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 0;     /* node ids as inode numbers */
    cfg->remember = 0;    /* forgotten nodes are dropped */
    cfg->hard_remove = 1; /* no .fuse_hidden files for removed open ones */
    return NULL;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    int code = fi ? fstat((int)fi->fh, st) : lstat(real(path, p), st);
    if (code < 0)
        return -errno;
    st->st_ctim = st->st_mtim;
    return 0;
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

static int fs_symlink(const char* target, const char* path)
{
    char p[PATH_MAX];
    return result(symlink(target, real(path, p)));
}

static int fs_rename(const char* from, const char* to, unsigned int flags)
{
    char a[PATH_MAX];
    char b[PATH_MAX];
    return result(renameat2(AT_FDCWD, real(from, a), AT_FDCWD, real(to, b), flags));
}

static int fs_chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return result(fi ? fchmod((int)fi->fh, mode) : chmod(real(path, p), mode));
}

static int fs_chown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return result(fi ? fchown((int)fi->fh, uid, gid) : lchown(real(path, p), uid, gid));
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
    (void)path;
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

static int fs_fsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    (void)path;
    return result(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readlink = fs_readlink,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .symlink = fs_symlink,
    .rename = fs_rename,
    .chmod = fs_chmod,
    .chown = fs_chown,
    .truncate = fs_truncate,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .statfs = fs_statfs,
    .release = fs_release,
    .fsync = fs_fsync,
    .readdir = fs_readdir,
    .init = fs_init,
    .create = fs_create,
    .utimens = fs_utimens,
};

int main(int argc, char** argv)
{
    if (argc != 3 || !realpath(argv[1], source))
        return 2;
    char* args[] = {argv[0], "-f", "-s", "-o", "fsname=renumbering,subtype=renumbering", argv[2], NULL};
    return fuse_main(6, args, &operations, NULL);
}
