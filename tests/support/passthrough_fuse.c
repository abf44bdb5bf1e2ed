/* The pass-through part the tests' small FUSE file systems share. */

#define _GNU_SOURCE

#include "passthrough_fuse.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

char passthrough_source[PATH_MAX];

const char* passthrough_real(const char* path, char* out)
{
    snprintf(out, PATH_MAX, "%s%s", passthrough_source, strcmp(path, "/") == 0 ? "" : path);
    return out;
}

int passthrough_result(int code)
{
    return code < 0 ? -errno : 0;
}

int passthrough_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return passthrough_result(fi ? fstat((int)fi->fh, st) : lstat(passthrough_real(path, p), st));
}

static int fs_readlink(const char* path, char* buf, size_t size)
{
    char p[PATH_MAX];
    ssize_t n = readlink(passthrough_real(path, p), buf, size - 1);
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
    DIR* dir = opendir(passthrough_real(path, p));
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
    return passthrough_result(mkdir(passthrough_real(path, p), mode));
}

static int fs_unlink(const char* path)
{
    char p[PATH_MAX];
    return passthrough_result(unlink(passthrough_real(path, p)));
}

static int fs_rmdir(const char* path)
{
    char p[PATH_MAX];
    return passthrough_result(rmdir(passthrough_real(path, p)));
}

int passthrough_symlink(const char* target, const char* path)
{
    char p[PATH_MAX];
    return passthrough_result(symlink(target, passthrough_real(path, p)));
}

static int fs_rename(const char* from, const char* to, unsigned int flags)
{
    char a[PATH_MAX];
    char b[PATH_MAX];
    return passthrough_result(
        renameat2(AT_FDCWD, passthrough_real(from, a), AT_FDCWD, passthrough_real(to, b), flags));
}

int passthrough_chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return passthrough_result(fi ? fchmod((int)fi->fh, mode) : chmod(passthrough_real(path, p), mode));
}

int passthrough_chown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return passthrough_result(fi ? fchown((int)fi->fh, uid, gid)
                                 : lchown(passthrough_real(path, p), uid, gid));
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    return passthrough_result(fi ? ftruncate((int)fi->fh, size) : truncate(passthrough_real(path, p), size));
}

static int fs_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    if (fi)
        return passthrough_result(futimens((int)fi->fh, tv));
    return passthrough_result(utimensat(AT_FDCWD, passthrough_real(path, p), tv, AT_SYMLINK_NOFOLLOW));
}

int passthrough_open(const char* path, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    int fd = open(passthrough_real(path, p), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    char p[PATH_MAX];
    int fd = open(passthrough_real(path, p), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

int passthrough_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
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
    return passthrough_result(statvfs(passthrough_real(path, p), st));
}

static int fs_release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

int passthrough_fsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    (void)path;
    return passthrough_result(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

void passthrough_operations(struct fuse_operations* operations)
{
    memset(operations, 0, sizeof *operations);
    operations->getattr = passthrough_getattr;
    operations->readlink = fs_readlink;
    operations->mkdir = fs_mkdir;
    operations->unlink = fs_unlink;
    operations->rmdir = fs_rmdir;
    operations->rename = fs_rename;
    operations->truncate = fs_truncate;
    operations->open = passthrough_open;
    operations->read = passthrough_read;
    operations->write = fs_write;
    operations->statfs = fs_statfs;
    operations->release = fs_release;
    operations->readdir = fs_readdir;
    operations->create = fs_create;
    operations->utimens = fs_utimens;
}

int passthrough_main(int argc, char** argv, const char* name, int single_threaded,
                     const struct fuse_operations* operations)
{
    if (argc != 3 || !realpath(argv[1], passthrough_source))
        return 2;
    char options[128];
    snprintf(options, sizeof options, "fsname=%s,subtype=%s", name, name);
    char* args[7];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = "-f";
    if (single_threaded)
        args[n++] = "-s";
    args[n++] = "-o";
    args[n++] = options;
    args[n++] = argv[2];
    args[n] = NULL;
    return fuse_main(n, args, operations, NULL);
}
